#include "user/src/mp3/decoder.h"

#include "base/math.h"

namespace kovra::mp3 {

namespace {

// The CRC of a protected frame covers the last two bytes of its header and its side information, and follows the
// header; a frame too short to hold them fails.
bool crc_holds(const Header& header, base::Bytes frame) {
    const size_t crc_size = header.crc_size();
    const size_t side_size = header.side_info_size();
    if (frame.size() < Header::SIZE + crc_size + side_size)
        return false;

    uint16_t crc = 0xFFFF;
    const auto add = [&](base::Bytes bytes) {
        for (const uint8_t byte : bytes) {
            crc ^= uint16_t(byte << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = uint16_t(crc & 0x8000 ? crc << 1 ^ 0x8005 : crc << 1);
        }
    };
    add(frame.subspan(2, 2));
    add(frame.subspan(Header::SIZE + crc_size, side_size));
    return crc == (frame[Header::SIZE] << 8 | frame[Header::SIZE + 1]);
}

} // namespace

Decoded Decoder::decode_frame(base::Bytes frame, Pcm& pcm) {
    const std::optional<Header> header = Header::parse(frame);
    if (!header)
        return {0, 0};

    // A frame whose CRC fails cannot be decoded. The CRC covers only the header and the side information, though:
    // the bytes after them are where they were sent, and the frames that follow find their main data among them, as
    // they do in the reference decoder.
    if (header->has_crc && !crc_holds(*header, frame)) {
        const size_t side_end = Header::SIZE + header->crc_size() + header->side_info_size();
        keep_in_reservoir(assemble_main_data(MAX_RESERVOIR, frame.subspan(std::min(frame.size(), side_end))));
        return silence(*header, pcm);
    }

    // Without a CRC, side information that cannot be right says that something in the frame is damaged, but not
    // what: nothing sure of where its main data lies, nor of what the reservoir holds for the next frames. Both go.
    BitReader payload{frame.subspan(Header::SIZE)};
    const std::optional<SideInfo> side = read_side_info(*header, payload);
    if (!side) {
        reset();
        return silence(*header, pcm);
    }

    BitReader in{assemble_main_data(side->main_data_begin, payload.bytes.subspan(payload.position / 8))};
    // A frame whose main data begins in bytes that were not kept (after lost sync, or at the start of a cut track) is
    // silence, and what follows it goes on from silence, not from the frames before the gap.
    if (reservoir_len_ < side->main_data_begin) {
        keep_in_reservoir(in.bytes);
        imdct_overlap_ = {};
        synth_work_ = {};
        return silence(*header, pcm);
    }

    // Huffman data that runs past its granule's end says that the bytes are not what the side information describes:
    // that granule and those after it are heard as silence, and what the frame holds still goes into the reservoir
    // for the next frames. The carried state is the one that the granules before left.
    size_t whole = 0;
    for (size_t granule = 0; granule < header->granules(); ++granule) {
        if (whole == granule && decode_granule(*header, *side, granule, in)) {
            ++whole;
            continue;
        }
        for (size_t channel = 0; channel < header->channels() && whole < granule; ++channel)
            in.position += side->granules[granule][channel].part2_3_length; // data that was not read
    }
    keep_in_reservoir(in.bytes.subspan(std::min(base::div_ceil(in.position, 8), in.bytes.size())));
    if (whole == 0)
        return silence(*header, pcm);

    for (size_t channel = 0; channel < header->channels(); ++channel)
        synthesize(*header, whole, channel, synth_work_[channel], pcm);
    const size_t heard = whole * LINES * header->channels();
    std::ranges::fill(std::span(pcm).first(header->samples() * header->channels()).subspan(heard), 0);
    return {header->samples(), header->channels()};
}

Decoded Decoder::decode_frame(base::Bytes file, Frame frame, Pcm& pcm) {
    if (next_offset_ != frame.offset)
        reservoir_len_ = 0;
    next_offset_ = size_t{frame.offset} + frame.length;
    return decode_frame(frame.in(file), pcm);
}

// A frame that cannot be decoded still lasts as long as the others, so that a track plays for its whole length and
// what follows stays in time with it.
Decoded Decoder::silence(const Header& header, Pcm& pcm) {
    std::ranges::fill(std::span(pcm).first(header.samples() * header.channels()), 0);
    return {header.samples(), header.channels()};
}

void Decoder::reset() {
    imdct_overlap_ = {};
    synth_work_ = {};
    reservoir_len_ = 0;
    next_offset_.reset();
}

base::Bytes Decoder::assemble_main_data(size_t main_data_begin, base::Bytes own_data) {
    const base::Bytes earlier =
        std::span(reservoir_).first(reservoir_len_).last(std::min(reservoir_len_, main_data_begin));
    own_data = own_data.first(std::min(own_data.size(), MAX_OWN_DATA));

    base::copy(main_data_, earlier);
    base::copy(std::span(main_data_).subspan(earlier.size()), own_data);
    return std::span(main_data_).first(earlier.size() + own_data.size());
}

void Decoder::keep_in_reservoir(base::Bytes unused) {
    reservoir_len_ = std::min(unused.size(), MAX_RESERVOIR);
    base::copy(reservoir_, unused.last(reservoir_len_));
}

bool Decoder::decode_granule(const Header& header, const SideInfo& side, size_t granule, BitReader& in) {
    const std::array<GranuleInfo, 2>& info = side.granules[granule];
    for (size_t channel = 0; channel < header.channels(); ++channel) {
        const size_t limit = in.position + info[channel].part2_3_length;
        const BandGains band_gain = read_scale_factors(header, info[channel], channel, in, stereo_pos_[channel]);
        const bool fits = read_spectrum(info[channel], band_gain, in, limit, spectrum_[channel]);
        in.position = limit;
        if (!fits) {
            for (size_t rest = channel + 1; rest < header.channels(); ++rest)
                in.position += info[rest].part2_3_length;
            return false;
        }
    }

    if (header.channels() == 2)
        decode_stereo(header, info, stereo_pos_[1], spectrum_[0], spectrum_[1]);

    for (size_t channel = 0; channel < header.channels(); ++channel)
        transform_granule(header, info[channel], spectrum_[channel], imdct_overlap_[channel], synth_work_[channel],
                          granule * LINES_PER_SUBBAND);
    return true;
}

} // namespace kovra::mp3
