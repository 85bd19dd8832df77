# Tests of the options dialog's pages.
