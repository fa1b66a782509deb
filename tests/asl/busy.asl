// A laptop whose embedded controller is busy at boot: the first _BST and the first _LID each take 3 s, and every
// later call answers at once. The lid is wired to the scratch register of COM2, as in laptop.asl.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "BUSY", 1)
{
    OperationRegion (WIRE, SystemIO, 0x2FF, 1)
    Field (WIRE, ByteAcc, NoLock, Preserve) { SHUT, 1 }

    Device (\_SB.BAT0)
    {
        Name (_HID, EisaId ("PNP0C0A"))
        Name (_STA, 0x1F)
        Name (_BIF, Package () {0, 9000, 8800, 1, 11100, 0, 0, 1, 1, "Cell 3", "42", "LION", "Kovra"})
        Name (BUSY, 1)
        Method (_BST)
        {
            If (BUSY) { BUSY = 0  Sleep (1500)  Sleep (1500) }
            Return (Package () {1, 3300, 6600, 12000})
        }
    }

    Device (\_SB.LID0)
    {
        Name (_HID, EisaId ("PNP0C0D"))
        Name (BUSY, 1)
        Method (_LID)
        {
            If (BUSY) { BUSY = 0  Sleep (1500)  Sleep (1500) }
            Return (!SHUT)
        }
    }
}
