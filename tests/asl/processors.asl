// The power states of the processors, in the shape of the tables that some boards give for them. On such boards
// packages claim more bytes than they hold, so that they run over the objects after them or past the end of their
// scope. real_shaped() in __init__.py puts those bytes in, since no compiler would write them.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "CPUPM", 1)
{
    External (\_PR.CPU0, ProcessorObj)
    External (\_PR.CPU1, ProcessorObj)

    Scope (\_PR.CPU0)
    {
        Name (TYPE, 0x80000000)
        Name (_PCT, Package (0x02)
        {
            ResourceTemplate () { Register (FFixedHW, 0, 0, 0, ,) },
            ResourceTemplate () { Register (FFixedHW, 0, 0, 0, ,) }
        })
        Name (_PSS, Package (0x03)
        {
            Package (0x06) { 2400, 35000, 10, 10, 0x1800, 0x1800 },
            Package (0x06) { 1800, 25000, 10, 10, 0x1200, 0x1200 },
            Package (0x06) { 800, 10000, 10, 10, 0x0800, 0x0800 }
        })
        Name (_PPC, Zero)
        Name (_PSD, Package (0x01) { Package (0x05) { 5, 0, 0, 0xFC, 2 } })
        Method (_CST) { Return (Package (0x02) { 1, Package (0x04) { ResourceTemplate () { Register (FFixedHW, 1, 2, 0, 1,) }, 1, 1, 1000 } }) }
        Name (_CSD, Package (0x01) { Package (0x06) { 6, 0, 0, 0xFC, 2, 1 } })
        Method (_TPC) { Return (Zero) }
        Name (_TSS, Package (0x01) { Package (0x05) { 100, 1000, 0, 0, 0 } })
    }

    Scope (\_PR.CPU1)
    {
        Method (_PCT) { Return (\_PR.CPU0._PCT) }
        Method (_PSS) { Return (\_PR.CPU0._PSS) }
        Method (_PPC) { Return (\_PR.CPU0._PPC) }
        Name (_PSD, Package (0x01) { Package (0x05) { 5, 0, 0, 0xFC, 2 } })
    }
}
