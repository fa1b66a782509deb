import shutil

from tests.harness import BUILD


def seeds(folder):
    shutil.copy(BUILD / "root/lib/modules/nicmod.kko", folder)
