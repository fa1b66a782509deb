# The front door. `make run` and `make test` are all the set-up there is; `make help` lists the rest.

PYTHON := /usr/bin/python3
JOBS ?= $(shell nproc)
NINJA := ninja -C build -j $(JOBS)

.PHONY: image run test host compile bench fuzz stand-in format clean help
.NOTPARALLEL:

image: build/build.ninja ## build/kovra.img, and build/kovra-live.img for a USB stick
	@$(NINJA) image

run: packages-run image ## boot the system in QEMU (CMDLINE=console for the text shell, FILES=folder to bring files)
	@$(PYTHON) -m tools.run --cmdline '$(CMDLINE)' $(if $(FILES),--files="$$FILES") \
		$(if $(STAND_IN),--stand-in) -- $(QEMU_FLAGS)

test: packages-run packages-test compile ## build and run every test
	@$(NINJA) fuzzers
	ctest --test-dir build -j $(JOBS) --output-on-failure --no-tests=error
	$(PYTHON) -m pytest -n $(JOBS) --dist loadfile tests

host: packages-test build/build.ninja ## optimised builds for this machine in build/host/
	@$(NINJA) host

compile: packages-test build/build.ninja ## the image, the host tools and the tests, without running them
	@$(NINJA) image host host_tests test_guests

bench: packages-run packages-test packages-bench image host ## measure against peers (ONLY=name for one benchmark; TABLES=folders of machines' ACPI tables for aml)
	@$(NINJA) test_guests
	@AML_TABLES='$(TABLES)' $(PYTHON) -m bench $(ONLY)

fuzz: packages-run packages-test compile ## fuzz every parser (SECONDS=60 each) and the system calls (600), ONLY=name for one
	@$(NINJA) fuzzers
	@$(PYTHON) -m tests.fuzz $(if $(SECONDS),--seconds $(SECONDS)) --jobs $(JOBS) $(ONLY)

stand-in: packages-test image ## serve a stand-in for the online service, for `make run STAND_IN=1`
	@$(NINJA) test_guests
	@$(PYTHON) -m tests.service

format: packages-test ## format the C++ sources
	@git ls-files -z --cached --others --exclude-standard '*.h' '*.cpp' | xargs -0 -P $(JOBS) -n 50 clang-format-19 -i

clean: ## remove everything built; the machine that `make run` boots keeps its disk
	rm -rf build compile_commands.json

help:
	@sed -n 's/^\([a-z-]*\):.*## \(.*\)/make \1\t\2/p' Makefile | expand -t 16

build/build.ninja: | packages-build
	@cmake -S . -B build -G Ninja --log-level=WARNING
	@ln -sf build/compile_commands.json .

packages-%:
	@tools/install-packages tools/packages/$*
