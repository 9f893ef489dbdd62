# The two everyday commands. Both install what is missing first, then build.
#   make run                       the set-up run (registers the .gdb file type)
#   make run DB=/path/file.gdb     opens the window on a database file
#   make test                      every test, headless
# PRESET picks the build (CMakePresets.json): make run PRESET=asan runs the sanitizer build.
PRESET ?= default
# A preset's build folder: build for the default preset, build-<preset> for every other
# (CMakePresets.json names them so).
build_dir = $(if $(filter default,$(1)),build,build-$(1))
BUILD := $(call build_dir,$(PRESET))
# Benchmarks build only for make bench, so that configuring needs neither Google Benchmark
# nor the X11 headers.
BENCH := OFF

.PHONY: all configure program build run test test-asan proof demo bench bench-compare screenshot install package package-test format format-check clean fuzz bare-test

all: build

# scripts/bootstrap GROUP...: what each target needs, installed when missing.
BOOTSTRAP = @scripts/bootstrap

# A failed configure shows what CMake said; a good one stays quiet. WERROR=ON or OFF sets
# BRENMOOR_WERROR (CMakeLists.txt says where it is on); unset, the build keeps what it had.
configure:
	$(BOOTSTRAP) run
	@out=$$(cmake --preset $(PRESET) -DBRENMOOR_BUILD_BENCH=$(BENCH) $(if $(WERROR),-DBRENMOOR_WERROR=$(WERROR)) 2>&1) || { echo "$$out"; exit 1; }

# The program and its command-line companion, brenmoor-aliases.
program: configure
	@cmake --build --preset $(PRESET) --target brenmoor brenmoor-aliases

# Everything: the program, its installed data and the tests (and the benchmarks for make bench).
build:
	$(BOOTSTRAP) test $(if $(filter ON,$(BENCH)),bench)
	@$(MAKE) --no-print-directory configure
	@cmake --build --preset $(PRESET)

# DB is passed on as one argument whatever it holds: $(value DB) keeps a "$" that make
# would otherwise expand, and the single quotes keep blanks and double quotes.
run: program
	@DB='$(subst ','\'',$(value DB))' scripts/run-brenmoor $(BUILD)/src/app/brenmoor

# The long load and fault runs carry the label "proof" and are left to make proof.
test: build
	@ctest --preset $(PRESET) -LE proof

# Many writers at once, writers killed mid-save, a full disk, rights and locks (minutes);
# figures in docs/reliability.md.
proof: build
	$(BOOTSTRAP) proof
	@ctest --preset $(PRESET) -L proof

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# Every fuzz target (fuzz/) for FUZZ_SECONDS each under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection, built with clang (the fuzz preset); a crash,
# a leak or a broken property fails it.
FUZZ_SECONDS ?= 60
fuzz:
	$(BOOTSTRAP) fuzz
	@$(MAKE) --no-print-directory configure PRESET=fuzz
	@cmake --build --preset fuzz
	@scripts/fuzz $(call build_dir,fuzz) $(FUZZ_SECONDS)

bench: BENCH := ON
bench:
	$(BOOTSTRAP) bench proof
	@$(MAKE) --no-print-directory build BENCH=ON
	@scripts/bench $(BUILD)

# BASE (a commit) against HEAD's commit: each built in a git worktree of its own, then their
# start-up and Create Alias measured in the same rounds against the floor (scripts/bench-compare).
# KEEP=1 keeps the builds in build/bench-compare for the next run; RUNS=N rounds (50).
bench-compare:
	$(BOOTSTRAP) run test bench
	@RUNS='$(RUNS)' KEEP='$(KEEP)' scripts/bench-compare '$(BASE)'

demo: program
	$(BOOTSTRAP) test demo
	@scripts/demo $(BUILD)

screenshot: program
	$(BOOTSTRAP) test demo
	@scripts/screenshot $(BUILD)

# The program and its installed files, not the tests.
install: configure
	@cmake --build --preset $(PRESET) --target brenmoor_package_files
	@cmake --install $(BUILD) --prefix $(or $(PREFIX),$(HOME)/.local)

# The Debian package brenmoor_<version>_<arch>.deb in the build folder, checked by the
# validators and lintian (scripts/package), some of which the test group names.
package: configure
	$(BOOTSTRAP) test package
	@scripts/package $(BUILD)

# Installs that package for real, runs it as an ordinary user and purges it; needs root
# and a machine without a brenmoor package (scripts/package-test). Not part of make test.
package-test:
	$(BOOTSTRAP) test package
	@scripts/package-test $(BUILD)

# make run, make test, make proof, make package and make package-test as the README gives
# them, on a bare Debian 12 or 13 (RELEASE=bookworm or trixie; this machine's release if
# unset): a fresh chroot with git and make alone, a clone of HEAD (scripts/bare-test). Needs
# root; not part of make test.
bare-test:
	$(BOOTSTRAP) bare-test
	@RELEASE='$(RELEASE)' scripts/bare-test

format:
	$(BOOTSTRAP) format
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	$(BOOTSTRAP) format
	@clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

# Every preset's build folder.
clean:
	rm -rf $(call build_dir,default) $(call build_dir,*)
