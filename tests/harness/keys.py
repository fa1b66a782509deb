"""Which keys a person presses for a character. Keys have QEMU's names, which are their places on a US keyboard."""

KEYS = [
    "grave_accent", *"1234567890", "minus", "equal",
    *"qwertyuiop", "bracket_left", "bracket_right",
    *"asdfghjkl", "semicolon", "apostrophe", "backslash",
    "less", *"zxcvbnm", "comma", "dot", "slash",
]


def layout(plain, shifted, with_altgr=""):
    chords = {" ": ["spc"], "\n": ["ret"], "\t": ["tab"], "\b": ["backspace"]}
    for modifiers, characters in (([], plain), (["shift"], shifted), (["alt_r"], with_altgr)):
        for key, character in zip(KEYS, characters):
            chords.setdefault(character, [*modifiers, key])
    return chords


LAYOUTS = {
    "tr": layout(
        '"1234567890*-' "qwertyuıopğü" "asdfghjklşi," "<zxcvbnmöç.",
        "é!'^+%&/()=?_" "QWERTYUIOPĞÜ" "ASDFGHJKLŞİ;" ">ZXCVBNMÖÇ:",
        "   #$  {[]}\\|" "@          ~" "           `",
    ),
    "us": layout(
        "`1234567890-=" "qwertyuiop[]" "asdfghjkl;'\\" " zxcvbnm,./",
        "~!@#$%^&*()_+" "QWERTYUIOP{}" 'ASDFGHJKL:"|' " ZXCVBNM<>?",
    ),
}
