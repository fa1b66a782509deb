// Firmware whose text holds control characters: the battery's model would clear the console and colour what follows,
// its serial number ring the bell, and the test puts an escape sequence into the table's OEM id as well.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "RAWTEXT", 1)
{
    Device (\_SB.BAT0)
    {
        Name (_HID, EisaId ("PNP0C0A"))
        Name (_STA, 0x1F)
        Method (_BIF)
        {
            Local0 = Package () {0, 9000, 8800, 1, 11100, 0, 0, 1, 1, "\x1B[2J\x1B[31mCell 3", "42\a", "LION\r", ""}
            Local0 [12] = Buffer () {0x1B, 0x63, 0x9B, 0x32, 0x4A, 0x00} // the maker, in bytes that are not UTF-8
            Return (Local0)
        }
        Name (_BST, Package () {1, 3300, 6600, 12000})
    }
}
