# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
LAUNCHER  := $(shell command -v ccache >/dev/null 2>&1 && echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
RELEASE   := build/release
DEBUG     := build/debug
FUZZ      := build/fuzz
TIDY      := build/tidy
CORE      := build/core
TSAN      := build/tsan
PACKAGE   := build/package
PACKAGE_NAME := tasklane-pro
FUZZ_SECONDS ?= 60

.PHONY: all deps release debug run test core tsan bench fuzz fuzz-run tidy ci install package clean

all: release

deps:
	@scripts/install-deps.sh

$(RELEASE)/CMakeCache.txt:
	cmake -S . -B $(RELEASE) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Release

$(DEBUG)/CMakeCache.txt:
	cmake -S . -B $(DEBUG) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DTASKLANE_SANITIZE=ON

release: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

debug: deps $(DEBUG)/CMakeCache.txt
	cmake --build $(DEBUG) -j $(JOBS)

run: release
	$(RELEASE)/bin/tasklane

test: debug
	cd $(DEBUG) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Installs into PREFIX (default /usr/local); DESTDIR is honoured for staged installs.
PREFIX ?= /usr/local
install: release
	cmake --install $(RELEASE) --prefix $(PREFIX)

# The Debian package tasklane-pro_VERSION_ARCH.deb in this folder: a Release build for /usr
# with Debian's hardening flags, its library dependencies found by dpkg-shlibdeps.
BUILDFLAGS := DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	@scripts/install-deps.sh package
	cmake -S . -B $(PACKAGE) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_INSTALL_PREFIX=/usr -DTASKLANE_BUILD_TESTS=OFF -DTASKLANE_BUILD_BENCH=OFF \
	    "-DCMAKE_CXX_FLAGS=$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	    "-DCMAKE_EXE_LINKER_FLAGS=$$($(BUILDFLAGS) LDFLAGS)"
	cmake --build $(PACKAGE) -j $(JOBS)
	rm -f $(PACKAGE)/$(PACKAGE_NAME)_*.deb
	cd $(PACKAGE) && cpack -G DEB
	rm -f $(PACKAGE_NAME)_*.deb
	cp $(PACKAGE)/$(PACKAGE_NAME)_*.deb .
	@ls $(PACKAGE_NAME)_*.deb

bench: release
	$(RELEASE)/bin/tasklane_bench

# libFuzzer targets (clang); not part of `make test`.
fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DTASKLANE_FUZZ=ON -DTASKLANE_BUILD_TESTS=OFF \
	    -DTASKLANE_BUILD_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target fuzzers
	@echo "Fuzzers built in $(FUZZ)/bin; run each with: make fuzz-run FUZZ_SECONDS=$(FUZZ_SECONDS)"

# Each fuzzer for FUZZ_SECONDS on its seeds, with its dictionary.
fuzz-run: fuzz
	scripts/run-fuzzers.sh $(FUZZ)/bin $(FUZZ_SECONDS)

# tasklane_core and tasklane-cli alone with the core tests: the configuration may not even look
# for Qt's widget, GUI, print, multimedia or picture modules, and the programs must not load them.
NO_GUI_MODULES := Gui Widgets PrintSupport Multimedia Svg
$(CORE)/CMakeCache.txt:
	cmake -S . -B $(CORE) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DTASKLANE_GUI=OFF \
	    -DTASKLANE_BUILD_BENCH=OFF $(foreach m,$(NO_GUI_MODULES),-DCMAKE_DISABLE_FIND_PACKAGE_Qt6$(m)=ON)

core: deps $(CORE)/CMakeCache.txt
	cmake --build $(CORE) -j $(JOBS)
	@! ldd $(CORE)/bin/tasklane-cli | grep -E 'libQt6($(subst $() ,|,$(NO_GUI_MODULES)))' \
	    || { echo "tasklane-cli of the core build loads a GUI module"; exit 1; }
	cd $(CORE) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The tests that run the read-ahead worker (the table prefetch and the program's start that uses
# it) under ThreadSanitizer.
TSAN_TESTS := store/test_table_prefetch app/test_stop_signal
$(TSAN)/CMakeCache.txt:
	cmake -S . -B $(TSAN) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DTASKLANE_TSAN=ON \
	    -DTASKLANE_SHARED_LIBS=ON -DTASKLANE_BUILD_BENCH=OFF

tsan: deps $(TSAN)/CMakeCache.txt
	cmake --build $(TSAN) -j $(JOBS) --target tasklane tasklane-cli $(subst /,_,$(TSAN_TESTS))
	cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	    ctest --output-on-failure --timeout 300 -R '^($(subst $() ,|,$(TSAN_TESTS)))$$'

# clang-tidy over the product code (the checks are in .clang-tidy).
tidy:
	@scripts/install-deps.sh tidy
	cmake -S . -B $(TIDY) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DTASKLANE_BUILD_TESTS=OFF -DTASKLANE_BUILD_BENCH=OFF
	cmake --build $(TIDY) -j $(JOBS) --target tasklane_core_autogen tasklane_ui_autogen \
	    tasklane_autogen tasklane-cli_autogen
	run-clang-tidy -p $(TIDY) -j $(JOBS) -quiet \
	    '$(CURDIR)/(app|app/cli|(platform|settings|base|store|shell|calendar|editing|tasklist|alarms|exchange|printing|sync|preferences)(/ui)?)/[^/]+\.cpp$$'

# What the CI runs.
ci:
	.ci/run

clean:
	rm -rf build
