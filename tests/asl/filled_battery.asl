// A battery whose methods have a helper fill the caller's package, as many laptops' firmware does.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "FILLBAT", 1)
{
    Device (\_SB.BAT2)
    {
        Name (_HID, EisaId ("PNP0C0A"))
        Name (_UID, 2)
        Name (_STA, 0x1F)
        Name (BIFP, Package (13) {})
        Name (BSTP, Package (4) {})
        Method (GBIF, 2)
        {
            Arg1 [0] = 1  Arg1 [1] = 4000  Arg1 [2] = 4000  Arg1 [3] = 1  Arg1 [4] = 11100  Arg1 [5] = 400
            Arg1 [6] = 200  Arg1 [7] = 1  Arg1 [8] = 1  Arg1 [9] = "Filled"  Arg1 [10] = "7"  Arg1 [11] = "LION"
            Arg1 [12] = "Kovra"
            Return (Arg0)
        }
        Method (GBST, 1) { Arg0 [0] = 1  Arg0 [1] = 500  Arg0 [2] = 2000  Arg0 [3] = 11100 }
        Method (_BIF) { GBIF (0, BIFP)  Return (BIFP) }
        Method (_BST) { Local0 = BSTP  GBST (Local0)  Return (Local0) }
    }
}
