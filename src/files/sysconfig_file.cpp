// System configuration file layout.
