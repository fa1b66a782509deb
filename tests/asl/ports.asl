// What a laptop says about its USB ports, in a table of its own. It was written for a family of boards, so it first
// names ports of a controller that this board does not have; only those terms have nowhere to go. After them come the
// ports of the one controller there is, the webcam on one of them and the USB-C connector.
DefinitionBlock ("", "SSDT", 2, "KOVRA", "PORTS", 1)
{
    External (\_SB.PC00.TXHC.RHUB.SS01, DeviceObj)
    External (\_SB.PC00.TXHC.RHUB.SS02, DeviceObj)
    External (\_SB.PCI0.XHC.RHUB, DeviceObj)
    External (\_SB.PCI0.XHC.RHUB.HS01, DeviceObj)
    External (\_SB.PCI0.XHC.RHUB.HS02, DeviceObj)
    External (\_SB.PCI0.XHC.RHUB.HS05, DeviceObj)
    External (\_SB.PCI0.XHC.RHUB.SS01, DeviceObj)

    Scope (\_SB.PC00.TXHC.RHUB.SS01)
    {
        Name (_UPC, Package () { 0xFF, 0x09, 0, 0 })
        Name (_PLD, Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x69, 0x0C, 0x80, 0, 0, 0, 0, 0 } })
    }

    Name (\_SB.PC00.TXHC.RHUB.SS02._UPC, Package () { 0xFF, 0x09, 0, 0 })

    Scope (\_SB.PCI0.XHC.RHUB.HS01)
    {
        Name (_UPC, Package () { 0xFF, 0x03, 0, 0 })
        Name (_PLD, Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x0C, 0x80, 0, 0, 0, 0, 0 } })
    }

    Scope (\_SB.PCI0.XHC.RHUB.HS02)
    {
        Method (_UPC) { Return (Package () { 0xFF, 0x03, 0, 0 }) }
        Method (_PLD) { Return (Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x71, 0x0C, 0x80, 0 } }) }
    }

    // The webcam is built in: a port that nobody can reach, and the camera behind it.
    Scope (\_SB.PCI0.XHC.RHUB.HS05)
    {
        Name (_UPC, Package () { 0, 0xFF, 0, 0 })
        Name (_PLD, Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x1D, 0, 0 } })
        Device (CAM0)
        {
            Name (_ADR, 5)
            Name (_UPC, Package () { 0, 0xFF, 0, 0 })
            Name (_PLD, Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x1D, 0, 0 } })
            Method (_DSM, 4, Serialized) { Return (Buffer (1) { 0 }) }
        }
    }

    Scope (\_SB.PCI0.XHC.RHUB.SS01)
    {
        Name (_UPC, Package () { 0xFF, 0x09, 0, 0 })
        Name (_PLD, Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x69, 0x0C, 0x80, 0 } })
    }

    // The USB-C connector and the interface through which the firmware reports on it.
    Scope (\_SB)
    {
        Device (UBTC)
        {
            Name (_HID, EisaId ("USBC000"))
            Name (_CID, EisaId ("PNP0CA0"))
            Name (_UID, 0)
            Name (_DDN, "USB Type C")
            Name (_CRS, ResourceTemplate () { Memory32Fixed (ReadWrite, 0xFE100000, 0x1000) })
            OperationRegion (USBC, SystemMemory, 0xFE100000, 0x30)
            Field (USBC, ByteAcc, Lock, Preserve) { VER1, 8, VER2, 8, RSV1, 16, CCI0, 8, CCI1, 8, CCI2, 8, CCI3, 8 }
            Method (_STA) { Return (0x0F) }

            Device (CR01)
            {
                Name (_ADR, 0)
                Name (_UPC, Package () { 0xFF, 0x09, 0, 0 })
                Name (_PLD, Package () { Buffer (0x14) { 0x82, 0, 0, 0, 0, 0, 0, 0, 0x69, 0x0C, 0x80, 0 } })
            }
        }
    }
}
