// The board of a laptop as its DSDT describes it: one USB controller with its root hub, and the processors, whose
// power states come in a table of their own (processors.asl). ports.asl describes the ports.
DefinitionBlock ("", "DSDT", 2, "KOVRA", "BOARD", 1)
{
    Scope (\_PR)
    {
        Processor (CPU0, 0x01, 0x1810, 0x06) {}
        Processor (CPU1, 0x02, 0x1810, 0x06) {}
    }

    Scope (\_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A08"))
            Name (_CID, EisaId ("PNP0A03"))
            Name (_UID, 0)

            Device (XHC)
            {
                Name (_ADR, 0x00140000)
                Name (_S3D, 3)
                Device (RHUB)
                {
                    Name (_ADR, 0)
                    Device (HS01) { Name (_ADR, 1) }
                    Device (HS02) { Name (_ADR, 2) }
                    Device (HS03) { Name (_ADR, 3) }
                    Device (HS04) { Name (_ADR, 4) }
                    Device (HS05) { Name (_ADR, 5) }
                    Device (SS01) { Name (_ADR, 11) }
                    Device (SS02) { Name (_ADR, 12) }
                }
            }
        }
    }
}
