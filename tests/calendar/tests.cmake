# Tests of this subsystem.
