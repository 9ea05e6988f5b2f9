// Measurement log file layouts.
