# For those who have make: `make play` and `make test` are ./play.sh and ./test.sh.
BUILD ?= build
CMAKE_FLAGS ?=
export BUILD_DIR := $(BUILD)
export CMAKE_FLAGS

.PHONY: all play test deps clean

all:
	tools/deps.sh build
	tools/build.sh $(BUILD)

# Installs the Debian packages the build and the tests need, when one is missing (root or sudo).
deps:
	tools/deps.sh test

play:
	./play.sh

test:
	./test.sh

clean:
	rm -rf $(BUILD)
