// Judging a standby power test.
