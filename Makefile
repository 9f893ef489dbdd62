# The two everyday commands. Both install what is missing first, then build.
#   make run                       the set-up run (registers the .gdb file type)
#   make run DB=/path/file.gdb     opens the window on a database file
#   make test                      every test, headless
PRESET ?= default
BUILD  := build

.PHONY: all bootstrap configure build run test test-asan demo bench screenshot install format format-check clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# DB is passed on as one argument whatever it holds: $(value DB) keeps a "$" that make
# would otherwise expand, and the single quotes keep blanks and double quotes.
run: build
	@DB='$(subst ','\'',$(value DB))' scripts/run-brenmoor $(BUILD)/src/app/brenmoor

test: build
	@ctest --preset $(PRESET)

test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@scripts/bench

demo: build
	@scripts/demo

screenshot: build
	@scripts/screenshot

install: build
	@cmake --install $(BUILD) --prefix $(or $(PREFIX),$(HOME)/.local)

format: bootstrap
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: bootstrap
	@clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan
