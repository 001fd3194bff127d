# The README's commands. Each first installs what is missing (tools/setup.sh).
.PHONY: setup build service run test screenshot fuzz release clean

setup:
	@bash tools/setup.sh

build: setup
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j2

# The keyword service, a native Linux program: build/service/quorvane-service.
service: setup
	cmake -S service -B build/service -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/service -j2

run: build service
	@bash tools/run.sh

test: setup
	@bash tools/test.sh

screenshot: build
	@bash tools/screenshot.sh build/screenshot.png

# Longer fuzzing on demand: make fuzz SECONDS=600
fuzz: setup
	@bash tools/fuzz.sh $(or $(SECONDS),300)

# The zip for users: build/quorvane-<version>-win32.zip (the release preset's program, the guide, LICENSE).
release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j2 --target release_zip

clean:
	-@bash tools/stop-wine
	rm -rf build
