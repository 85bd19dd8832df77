# Two entry points: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
LAUNCHER  := $(shell command -v ccache >/dev/null 2>&1 && echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
RELEASE   := build/release
DEBUG     := build/debug
FUZZ      := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps release debug run test bench fuzz install clean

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

bench: release
	$(RELEASE)/bin/tasklane_bench

# libFuzzer targets (clang); not part of `make test`.
fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DTASKLANE_FUZZ=ON -DTASKLANE_BUILD_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_table_reader fuzz_task_loader fuzz_task_commands
	@echo "Fuzzers built in $(FUZZ)/bin; run e.g. $(FUZZ)/bin/fuzz_task_loader -dict=fuzz/tables.dict -max_total_time=$(FUZZ_SECONDS) fuzz/corpus"

clean:
	rm -rf build
