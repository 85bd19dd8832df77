# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
LAUNCHER  := $(shell command -v ccache >/dev/null 2>&1 && echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
RELEASE   := build/release
DEBUG     := build/debug
FUZZ      := build/fuzz
TIDY      := build/tidy
PACKAGE   := build/package
PACKAGE_NAME := tasklane-pro
FUZZ_SECONDS ?= 60

.PHONY: all deps release debug run test bench fuzz fuzz-run tidy ci install package clean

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

# clang-tidy over the product code (the checks are in .clang-tidy).
tidy:
	@scripts/install-deps.sh tidy
	cmake -S . -B $(TIDY) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DTASKLANE_BUILD_TESTS=OFF -DTASKLANE_BUILD_BENCH=OFF
	cmake --build $(TIDY) -j $(JOBS) --target tasklane_core_autogen tasklane_ui_autogen \
	    tasklane_autogen tasklane-cli_autogen
	run-clang-tidy -p $(TIDY) -j $(JOBS) -quiet \
	    '$(CURDIR)/(app|app/cli|platform|settings|shell|store|tasklist|editing|alarms|calendar|exchange|printing|preferences|sync)/[^/]+\.cpp$$'

# What the CI runs.
ci:
	.ci/run

clean:
	rm -rf build
