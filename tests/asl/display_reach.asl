// Regions in the display adapter's memory, found through its BAR, at offsets past the picture that the loader left.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "VRAM", 1)
{
    External (\_SB.PCI0, DeviceObj)

    Scope (\_SB.PCI0)
    {
        Device (KVGA)
        {
            Name (_ADR, 0x00010000)
            OperationRegion (CFG, PCI_Config, 0x10, 4)
            Field (CFG, DWordAcc, NoLock, Preserve) { BAR0, 32 }
        }
    }

    Method (VBAR) { Return (\_SB.PCI0.KVGA.BAR0 & 0xFFFFFFF0) }

    // Paints one pixel magenta and reads it back.
    Method (POKE, 1, Serialized)
    {
        OperationRegion (VRAM, SystemMemory, VBAR () + Arg0, 4)
        Field (VRAM, DWordAcc, NoLock, Preserve) { PIXL, 32 }
        PIXL = 0x00FF00FF
        Return (PIXL)
    }

    Method (PK04) { Return (POKE (0x400000)) }
    Method (PK06) { Return (POKE (0x600000)) }
    Method (PK08) { Return (POKE (0x800000)) }
    Method (PK12) { Return (POKE (0xC00000)) }
    // Past 16 MiB, within an adapter of 64 MiB.
    Method (PK16) { Return (POKE (0x1000000)) }
    Method (PK32) { Return (POKE (0x2000000)) }
    Method (PK60) { Return (POKE (0x3C00000)) }
}
