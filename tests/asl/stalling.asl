// Firmware whose methods take their time, each in its own way, beside the board's own tables. Each may cost only
// itself: every device after it must still be started and asked for its interrupt routes.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "STALLS", 1)
{
    // Each turn is quick, so the loop outlasts the limit on turns only by the clock.
    Device (\_SB.LOOP) { Name (_HID, "KOV0001")  Method (_INI) { While (One) { Stall (100) } } }

    // Asked whether it is there at every search for a device.
    Device (\_SB.NAPS) { Name (_HID, "KOV0002")  Method (_STA) { While (One) { Sleep (1000) }  Return (0x0F) } }

    // Every Notify is a line in the log.
    Device (\_SB.STRM) { Name (_HID, "KOV0003")  Method (_INI) { While (One) { Notify (\_SB.STRM, 0x80) } } }

    Method (RECU, 1) { Return (RECU (Arg0 + 1)) }
    Device (\_SB.RECR) { Name (_HID, "KOV0004")  Method (_INI) { RECU (0) } }
}
