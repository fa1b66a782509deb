"""Which of the library's methods a call finds before a trait's of the program's, asked of rustc: for each library
type and each name that the compiler knows as a method of one, a trait that gives the type a method of that name,
taking `self`, `&self` or `&mut self`, and a call of it by `.`. A call that the trait's method answers compiles; one
that the library's answers does not (its result is not the trait's `Mark`), and one that meets a prelude trait's at
the same step is ambiguous (E0034).

A library type's own method is found at the receiver mode it takes, before a trait's at a later mode of the same
step, and before a trait's at the same mode: so the first mode at which the library's wins is the mode of the
library's own method. `python3 -m tests.peer.library_steps` prints the tables (with `--code`, as `library_impls.cpp` holds them)."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

from tests.script_tools import EDITION, RUSTC

SOURCES = Path(__file__).parents[2] / "user/src/zyl/compiler"

# Each type, with a receiver of it as a call's own step meets it: a value of a sized type, and a `&` (for `&self`)
# or a `&mut` (for `&mut self`) of an unsized one, whose methods are found at the first step there.
TYPES = {
    "String": ("String", "String::new()"),
    "str": ("str", None),
    "Vec": ("Vec<i32>", "Vec::new()"),
    "slice": ("[i32]", None),
    "VecDeque": ("VecDeque<i32>", "VecDeque::new()"),
    "array": ("[i32; 3]", "[1, 2, 3]"),
    "Option": ("Option<i32>", "Some(1)"),
    "Result": ("Result<i32, String>", "Ok(1)"),
    "integer": ("i32", "5i32"),
}
MODES = {"self": "self", "ref": "&self", "mut": "&mut self"}


def names(table, source):
    """The names of a `constexpr std::string_view TABLE[]` in a compiler source."""
    text = (SOURCES / source).read_text()
    body = re.search(rf"{table}\[\] = \{{(.*?)\}};", text, re.S).group(1)
    return re.findall(r'"([a-z_0-9]+)"', re.sub(r"//[^\n]*", "", body))


# The names of the methods of `Vec`, `VecDeque`, slices and arrays, and of the prelude's traits that they implement
# (`Clone`, `PartialEq`, `PartialOrd`, `Ord`, `IntoIterator`, `Extend`, `Into`, `AsRef`, `AsMut`, `ToOwned`).
LIST_METHODS = """
    append as_mut as_mut_ptr as_mut_slice as_ptr as_ref as_slice back back_mut binary_search binary_search_by
    binary_search_by_key capacity chunk_by chunks chunks_exact chunks_mut clamp clear clone clone_from
    clone_from_slice cmp concat contains copy_from_slice copy_within dedup dedup_by dedup_by_key drain each_mut
    each_ref ends_with eq extend extend_from_slice extend_from_within fill fill_with first first_mut front front_mut
    ge get get_mut gt insert into into_boxed_slice into_iter is_empty is_sorted is_sorted_by is_sorted_by_key iter
    iter_mut join last last_mut le leak len lt make_contiguous map max min ne partial_cmp partition_point pop
    pop_back pop_front push push_back push_front range rchunks remove repeat reserve reserve_exact resize
    resize_with retain retain_mut reverse rotate_left rotate_right rsplit rsplitn select_nth_unstable shrink_to
    shrink_to_fit sort sort_by sort_by_cached_key sort_by_key sort_unstable sort_unstable_by sort_unstable_by_key
    splice split split_at split_at_mut split_first split_last split_off splitn starts_with strip_prefix strip_suffix
    swap swap_remove swap_remove_back swap_remove_front to_owned to_vec truncate try_into try_reserve windows
""".split()


# The names of the methods of `Option` and `Result`, and of the prelude's traits that they implement.
CHOICE_METHODS = """
    and and_then as_deref as_deref_mut as_mut as_ref clone cloned cmp copied eq err expect expect_err filter flatten
    get_or_insert get_or_insert_with inspect inspect_err insert into_iter is_err is_err_and is_none is_none_or is_ok
    is_ok_and is_some is_some_and iter iter_mut map map_err map_or map_or_else ok ok_or ok_or_else or or_else
    partial_cmp replace take take_if transpose unwrap unwrap_err unwrap_or unwrap_or_default unwrap_or_else unzip xor
    zip
""".split()


def candidates():
    found = LIST_METHODS + CHOICE_METHODS + names("TEXT_METHODS", "method_sets.cpp")
    found += names("INTEGER_METHODS", "library_impls.cpp")
    return sorted(set(found))


def probe(type_name, mode, methods):
    """For each method, what a call finds: "trait", "library" or "ambiguous"."""
    written, made = TYPES[type_name]
    unsized = made is None
    if unsized and mode == "self":
        return {}
    receiver = written if not unsized else ("&" if mode == "ref" else "&mut ") + written
    lines = ["#![allow(warnings)]", "use std::collections::VecDeque;", "struct Mark;", "trait T {"]
    lines += [f"    fn {name}({MODES[mode]}) -> Mark;" for name in methods]
    lines += ["}", f"impl T for {written} {{"]
    lines += [f"    fn {name}({MODES[mode]}) -> Mark {{ Mark }}" for name in methods]
    lines += ["}"]
    first = len(lines) + 1
    lines += [f"fn call_{name}(mut s: {receiver}) {{ let _: Mark = s.{name}(); }}" for name in methods]
    lines += ["fn main() {}"]
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "probe.rs"
        path.write_text("\n".join(lines) + "\n")
        ran = subprocess.run([RUSTC, *EDITION, "--emit=metadata", "--crate-type=lib", "-o", Path(folder) / "out",
                              path], capture_output=True, text=True)
    found = dict.fromkeys(methods, "trait")
    for error in re.finditer(r"^error(\[(E\d+)\])?:.*?\n\s*--> [^:]+:(\d+):", ran.stderr, re.M | re.S):
        at = int(error.group(3)) - first
        if 0 <= at < len(methods) and found[methods[at]] != "ambiguous":
            found[methods[at]] = "ambiguous" if error.group(2) == "E0034" else "library"
    return found


def steps():
    """For each type, the names whose library method is found at a mode: {type: {name: (mode, ambiguous)}}, where
    the mode is the first at which the library's wins over a trait's that takes it."""
    methods = candidates()
    table = {}
    for type_name in TYPES:
        by_mode = {mode: probe(type_name, mode, methods) for mode in MODES}
        own = {}
        for name in methods:
            for mode in MODES:
                outcome = by_mode[mode].get(name, "trait")
                if outcome != "trait":
                    own[name] = (mode, outcome == "ambiguous")
                    break
        table[type_name] = own
    return table


# The names of the tables in `library_impls.cpp`, and of the modes there.
TABLES = {"String": "STRING_OWN", "str": "STR_OWN", "Vec": "VEC_OWN", "slice": "SLICE_OWN",
          "VecDeque": "VEC_DEQUE_OWN", "array": "ARRAY_OWN", "Option": "OPTION_OWN", "Result": "RESULT_OWN",
          "integer": "INTEGER_OWN"}
CODE_MODES = {"self": "BY_VALUE", "ref": "BY_REF", "mut": "BY_MUT"}


def tables_as_code(table):
    """The tables as `library_impls.cpp` writes them, each entry a name and the mode of the library's method."""
    blocks = []
    for type_name, own in table.items():
        if type_name == "integer":  # the compiler's `INTEGER_METHODS`, each taking `self`
            continue
        entries = [f'{{"{name}", {CODE_MODES[mode]}}}' for name, (mode, _) in sorted(own.items())]
        lines, line = [], "   "
        for entry in entries:
            if len(line) + len(entry) + 2 > 118:
                lines.append(line)
                line = "   "
            line += f" {entry},"
        lines.append(line)
        blocks.append(f"constexpr Own {TABLES[type_name]}[] = {{\n" + "\n".join(lines) + "\n};")
    return "\n".join(blocks) + "\n"


if __name__ == "__main__":
    found = steps()
    if sys.argv[1:] == ["--code"]:
        print(tables_as_code(found), end="")
        sys.exit(0)
    for type_name, own in found.items():
        print(f"{type_name}:")
        for name, (mode, ambiguous) in sorted(own.items()):
            print(f"    {name} {mode}{' ambiguous' if ambiguous else ''}")
