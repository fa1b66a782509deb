import shutil

from tests.script_tools import SAMPLES


def seeds(folder):
    for source in SAMPLES:
        shutil.copy(source, folder)
