"""The JPEG decoder against djpeg, on what cjpeg makes."""

import io
import subprocess

import numpy
import pytest
from PIL import Image

from tests.harness import BUILD
from tests.harness.sound import cover_art
from tests.peer.reduce import area_average, fitted

DJPEG = ["djpeg", "-dct", "float", "-nosmooth"]


def cjpeg(size, options):
    source = io.BytesIO()
    cover_art(size).save(source, "PPM")
    return subprocess.check_output(["cjpeg", *options.split()], input=source.getvalue(), stderr=subprocess.DEVNULL)


@pytest.fixture
def probe(tmp_path):
    def run(file, bound=()):
        (tmp_path / "picture").write_bytes(file)
        within = [str(side) for side in bound]
        result = subprocess.run([BUILD / "host" / "probe", "jpeg", tmp_path / "picture", *within], capture_output=True)
        assert result.returncode in (0, 1), result.stderr
        if result.returncode == 1:
            return None
        size, pixels = result.stdout.split(b"\n", 1)
        return numpy.frombuffer(pixels, "uint8").reshape(*map(int, reversed(size.split())), 4).astype(int)

    return run


@pytest.mark.parametrize("size", [(1, 1), (37, 53), (256, 128)])
@pytest.mark.parametrize("options", [
    "-sample 1x1 -quality 100", "-sample 2x1", "-sample 2x2 -optimize", "-sample 1x2", "-sample 4x1", "-sample 3x2",
    "-sample 1x1,2x2,1x1", "-grayscale", "-grayscale -sample 2x2", "-restart 2B", "-restart 1 -sample 1x1",
    "-quality 3",  # 16-bit tables and the extended frame header
    "-rgb", "-rgb -sample 2x2",  # an Adobe segment that says the components are red, green and blue
])
def test_pictures(probe, size, options):
    file = cjpeg(size, options)
    theirs = Image.open(io.BytesIO(subprocess.check_output(DJPEG, input=file))).convert("RGBA")
    assert numpy.abs(probe(file) - numpy.asarray(theirs)).max() <= 4


def djpegs(file, warned=False):
    """djpeg's picture; with `warned`, one that it writes with a warning (exit status 2)."""
    done = subprocess.run(DJPEG, input=file, capture_output=True, check=False)
    assert done.returncode == (2 if warned else 0), done.stderr
    return numpy.asarray(Image.open(io.BytesIO(done.stdout)).convert("RGBA"))


@pytest.mark.parametrize("size", [(37, 53), (256, 128)])
@pytest.mark.parametrize("sample", ["1x1", "2x2", "2x1", "1x2"])
@pytest.mark.parametrize("scans", ["0;1;2", "0;1 2", "2;0 1"])
def test_components_in_scans_of_their_own(probe, tmp_path, size, sample, scans):
    """A sequential file may send its components in several scans, each with its own tables and restarts."""
    script = tmp_path / "scans"
    script.write_text("".join(f"{group}: 0 63 0 0;\n" for group in scans.split(";")))
    for extra in ("", "-optimize -restart 3B"):
        file = cjpeg(size, f"-sample {sample},1x1,1x1 -scans {script} {extra}")
        assert file[file.index(b"\xff\xc0") : file.index(b"\xff\xc0") + 2] == b"\xff\xc0"  # baseline
        assert numpy.abs(probe(file) - djpegs(file)).max() <= 4


@pytest.mark.parametrize("options", ["-progressive", "-arithmetic"])
def test_other_kinds_give_no_picture(probe, options):
    assert probe(cjpeg((16, 16), options)) is None


def test_a_file_cut_inside_its_scan_keeps_its_top(probe):
    file = cjpeg((64, 256), "-restart 1")
    assert numpy.array_equal(probe(file[: len(file) // 2])[:32], probe(file)[:32])


def test_ink_gives_no_picture_rather_than_wrong_colours(probe):
    """CMYK with Adobe's segment, and four components without one: a decoder that took them for YCbCr showed nonsense."""
    picture = io.BytesIO()
    cover_art((16, 16)).convert("CMYK").save(picture, "JPEG")
    assert probe(picture.getvalue()) is None
    assert probe(picture.getvalue().replace(b"Adobe", b"Abode")) is None


def test_samples_of_other_than_8_bits_give_no_picture(probe):
    file = bytearray(cjpeg((16, 16), "-sample 1x1"))
    frame = file.index(b"\xff\xc0")
    assert probe(bytes(file)) is not None
    file[frame + 4] = 12
    assert probe(bytes(file)) is None


def test_jfif_decides_over_an_adobe_transform_of_none(probe):
    """djpeg takes the three components of a JFIF file for YCbCr, whatever an Adobe segment in it says."""
    file = cjpeg((37, 53), "-sample 2x2")
    adobe = b"\xff\xee\x00\x0eAdobe\x00\x64\x00\x00\x00\x00\x00"
    file = file[:2] + adobe + file[2:]
    theirs = Image.open(io.BytesIO(subprocess.check_output(DJPEG, input=file))).convert("RGBA")
    assert numpy.abs(probe(file) - numpy.asarray(theirs)).max() <= 4


def test_a_component_sent_twice_gives_no_picture(probe, tmp_path):
    """A sequential file sends each component in one scan; one that sends it again could make the decoder go over the
    whole picture as often as it likes."""
    script = tmp_path / "scans"
    script.write_text("0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n")
    file = bytearray(cjpeg((64, 64), f"-sample 1x1,1x1,1x1 -scans {script}"))
    first = file.index(b"\xff\xda")
    second = file.index(b"\xff\xda", first + 2)
    assert probe(bytes(file)) is not None
    file[second + 5] = file[first + 5]  # the second scan names the first scan's component
    assert probe(bytes(file)) is None


def test_red_green_and_blue_by_their_identifiers(probe):
    """Without a JFIF or an Adobe segment, components named R, G and B hold those colours (7 dB off when taken for
    YCbCr). The Adobe segment of cjpeg's RGB file becomes a comment, which leaves only the identifiers to say so."""
    file = cjpeg((37, 53), "-rgb")
    assert file[2:4] == b"\xff\xee" and b"\x03R\x11\x00G\x11\x00B" in file
    file = file[:3] + b"\xfe" + file[4:]
    assert numpy.abs(probe(file) - djpegs(file)).max() <= 4


@pytest.fixture(scope="module")
def separate_scans_with_restarts(tmp_path_factory):
    """Each component in a scan of its own, with a restart every five blocks: the cover that stopped the player."""
    script = tmp_path_factory.mktemp("scans") / "scans"
    script.write_text("0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n")
    return cjpeg((256, 128), f"-sample 1x1,1x1,1x1 -scans {script} -restart 5B")


def test_every_cut_of_a_file_leaves_the_decoder_running(probe, separate_scans_with_restarts):
    """A cut that ends a scan before its restart markers once sent the reader outside the data. The fixture says that
    the probe exits with a picture or with none, never on a signal."""
    file = separate_scans_with_restarts
    for length in range(2, len(file)):
        if (picture := probe(file[:length])) is not None:
            assert picture.shape == (128, 256, 4)


def test_a_height_beyond_the_data(probe, separate_scans_with_restarts):
    """The first scan runs out of data long before its last block, and the rest of it decodes from zero bits rather
    than from the scans that follow; djpeg warns and writes the same top."""
    file = bytearray(separate_scans_with_restarts)
    frame = file.index(b"\xff\xc0")
    file[frame + 5 : frame + 7] = (1000).to_bytes(2, "big")
    ours, theirs = probe(bytes(file)), djpegs(bytes(file), warned=True)
    assert ours.shape == theirs.shape == (1000, 256, 4)
    assert numpy.abs(ours[:128] - theirs[:128]).max() <= 4


def test_a_second_frame_between_scans_gives_no_picture(probe, separate_scans_with_restarts):
    """The scans decode into planes made for the first frame; one of another size between them once left a picture
    whose pixels did not match its size. djpeg refuses the file."""
    file = separate_scans_with_restarts
    frame = file.index(b"\xff\xc0")
    header = bytearray(file[frame : frame + 2 + int.from_bytes(file[frame + 2 : frame + 4], "big")])
    header[5:9] = (18).to_bytes(2, "big") + (21).to_bytes(2, "big")
    second_scan = file.index(b"\xff\xda", file.index(b"\xff\xda") + 2)
    damaged = file[:second_scan] + bytes(header) + file[second_scan:]
    assert subprocess.run(DJPEG, input=damaged, capture_output=True, check=False).returncode == 1
    assert probe(damaged) is None


@pytest.mark.parametrize("options", ["-sample 2x2", "-grayscale", "-sample 1x1,1x1,1x1 -scans {scans}"])
def test_a_picture_larger_than_its_bound_is_reduced_as_its_rows_are_made(probe, tmp_path, options):
    (tmp_path / "scans").write_text("0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n")
    file = cjpeg((203, 97), options.format(scans=tmp_path / "scans"))
    whole = probe(file)
    for bound in (50, 50), (203, 20), (1, 1):
        size = fitted(203, 97, bound)
        expected = area_average(whole.astype("uint8").tobytes(), 203, 97, *size)
        assert probe(file, bound).astype("uint8").tobytes() == expected, bound
    assert (probe(file, (203, 97)) == whole).all()


def test_a_huge_cover_within_its_bound_takes_little_memory(tmp_path):
    """7000 x 5000 pixels would take 140 MB; reduced to fit 1200 x 1200, a few."""
    source = io.BytesIO()
    Image.new("RGB", (7000, 5000), (200, 40, 90)).save(source, "JPEG", quality=50)
    (tmp_path / "cover.jpg").write_bytes(source.getvalue())
    limited = ["prlimit", f"--as={48 << 20}", BUILD / "host" / "probe", "jpeg", tmp_path / "cover.jpg", "1200", "1200"]
    result = subprocess.run(limited, capture_output=True, check=False)
    assert result.returncode == 0, result.stderr
    size, pixels = result.stdout.split(b"\n", 1)
    assert size == b"1200 857" and len(pixels) == 4 * 1200 * 857
    assert numpy.abs(numpy.frombuffer(pixels, "uint8")[:4].astype(int) - [200, 40, 90, 255]).max() <= 4
