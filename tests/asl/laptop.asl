// What a laptop has and QEMU lacks. The test moves the lid, the plug and the keys through the scratch register of
// COM2, and sees the panel's level in the log. The embedded controller always reports event 0x42 and reads as 0x42.
DefinitionBlock ("", "SSDT", 1, "KOVRA", "LAPTOP", 1)
{
    OperationRegion (WIRE, SystemIO, 0x2FF, 1)
    Field (WIRE, ByteAcc, NoLock, Preserve) { SHUT, 1, PLUG, 1, KYUP, 1, KYDN, 1 }

    Method (_PTS, 1) { Debug = Concatenate ("_PTS ", Arg0) }

    Device (\_SB.EC0)
    {
        Name (_HID, EisaId ("PNP0C09"))
        Name (_CRS, ResourceTemplate () { IO (Decode16, 0x62, 0x62, 0, 1)  IO (Decode16, 0x66, 0x66, 0, 1) })
        OperationRegion (ERAM, EmbeddedControl, 0, 0x100)
        Field (ERAM, ByteAcc, NoLock, Preserve) { Offset (0x20), LEFT, 8 }

        Name (LIVE, 0)
        Method (_REG, 2) { If (Arg0 == 3) { LIVE = Arg1 } }

        Method (_Q42)
        {
            If (KYUP) { KYUP = 0  Notify (\_SB.GFX0.LCD0, 0x86) }
            If (KYDN) { KYDN = 0  Notify (\_SB.GFX0.LCD0, 0x87) }
        }
    }

    Device (\_SB.BAT0)
    {
        Name (_HID, EisaId ("PNP0C0A"))
        Name (_UID, 0)
        Method (_STA) { If (^^EC0.LIVE) { Return (0x1F) }  Return (0) }
        Name (_BIF, Package () {0, 9000, 8800, 1, 11100, 0, 0, 1, 1, "Cell 3 ", "42", "LION", "Kovra"})
        Method (_BST, 0, Serialized)
        {
            Name (STAT, Package () {1, 3300, 0, 12000})
            If (PLUG) { STAT [0] = 2 }
            STAT [2] = ^^EC0.LEFT * 100
            Return (STAT)
        }
    }

    // An empty bay.
    Device (\_SB.BAT1)
    {
        Name (_HID, EisaId ("PNP0C0A"))
        Name (_UID, 1)
        Name (_STA, 0x0F)
    }

    Device (\_SB.ADP0)
    {
        Name (_HID, "ACPI0003")
        Method (_PSR) { Return (PLUG) }
    }

    Device (\_SB.LID0)
    {
        Name (_HID, EisaId ("PNP0C0D"))
        Method (_LID, 0, Serialized)
        {
            Name (OPEN, Buffer (32) {})
            CreateBitField (OPEN, 0, FLAG)
            FLAG = !SHUT
            Return (FLAG)
        }
    }

    Device (\_SB.GFX0)
    {
        Name (_ADR, 0x00020000)

        // An output without levels of its own, which must be passed over.
        Device (CRT0)
        {
            Name (_ADR, 0x100)
            Method (_BCM, 1) { Debug = Concatenate ("wrong output ", Arg0) }
        }

        Device (LCD0)
        {
            Name (_ADR, 0x400)
            Name (_BCL, Package () {100, 40, 5, 20, 20, 100, 60})
            Method (_BCM, 1) { Debug = Concatenate ("panel ", ToDecimalString (Arg0)) }
        }
    }
}
