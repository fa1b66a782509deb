// Firmware that asks too much. None of it may keep the system from booting.
DefinitionBlock ("", "SSDT", 1, "KOVRA", "HOSTILE", 1)
{
    Name (HUGE, 0xFFFFFFF0)

    // The deepest chain of calls that is allowed must fit on a kernel stack.
    Method (DOWN, 1) { If (Arg0 > 1) { Return (DOWN (Arg0 - 1) + 1) }  Return (1) }
    Method (FITS) { Return (DOWN (47)) }

    // Few calls, but each from deep inside an expression, and at the bottom a deeply nested value to copy and print.
    Name (NEST, Package (1) {})
    Method (SINK)
    {
        Debug = NEST
        Return (~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~
                ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~SINK ())
    }

    Device (\_SB.DEEP)
    {
        Name (_ADR, 1)
        Method (_INI) { While (1) { NEST [0] = NEST } }
        Method (_UID) { Return (SINK ()) }
    }
    Device (\_SB.VAST) { Name (_ADR, 2)  Method (_INI) { Debug = Buffer (HUGE) {} } }
    Device (\_SB.HOGS)
    {
        Name (_ADR, 3)
        Method (_INI)
        {
            Local0 = Package (255) {}
            For (Local1 = 0, Local1 < 255, Local1++) { Local0 [Local1] = Buffer (0x80000) {} }
        }
    }
    Device (\_SB.ZZZZ) { Name (_ADR, 4)  Method (_UID) { While (1) { Sleep (2000) }  Return (0) } }
}
