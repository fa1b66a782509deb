import re

import pytest

from tests.harness import Lab


def folder_name(request):
    return re.sub(r"[^\w.-]+", "-", request.node.nodeid.removeprefix("tests/").replace(".py", "")).strip("-")


@pytest.fixture
def lab(request):
    with Lab(folder_name(request)) as lab:
        yield lab


@pytest.fixture(scope="module")
def shared_lab(request):
    """For a machine that serves all the tests of one file."""
    with Lab(folder_name(request)) as lab:
        yield lab
