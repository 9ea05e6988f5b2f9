// Test result file layout.
