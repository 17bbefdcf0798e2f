// The precompiled headers' own unit: everything it holds comes from the headers.
