// Compiled only so that its target builds the precompiled header the test binaries reuse.
