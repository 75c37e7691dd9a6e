# The demo, its pictures, and its check in a real window.

.PHONY: demo screenshots test-window

# flipdemo in a window (headless, on the terminal's keys, when none can be
# opened). Any key goes on; closing the window ends it; F12 saves a picture.
demo: build
	build/bin/flipdemo

# The README's pictures: the three screenshots of a headless run.
screenshots: build
	@mkdir -p docs
	printf 'ab' | VGA_DISPLAY=none VGA_SCREENSHOTS=docs build/bin/flipdemo

# flipdemo under Xvfb, keys sent with xdotool, the window compared with the
# headless screenshots.
WINDOW_TEST_PACKAGES = xvfb xauth xdotool imagemagick

test-window: build
	@scripts/deps.sh $(WINDOW_TEST_PACKAGES)
	tests/e2e_window.sh build/bin

TEST_STEPS += test-window
