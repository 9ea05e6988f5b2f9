// Report configuration file layout.
