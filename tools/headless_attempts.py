"""What the level tools (difficulty, tune-level) share: finding the built game, and playing one fresh headless
attempt of a level with the built-in player at a skill."""

import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The line the game prints for each attempt that reached a result.
ATTEMPT_LINE = re.compile(r"attempt \d+: level \d+, (\w+), ([\d.]+) s, tan ([\d.]+), pieces (\d+)")


def find_game(game, fail):
    """The game binary: the one named, else the release build, else the test build; `fail` says why not."""
    if game is None:
        for build in ("release", "check", "debug"):
            candidate = os.path.join(ROOT, "build", build, "app", "sunkiss")
            if os.access(candidate, os.X_OK):
                return candidate
        fail("no built game found under build/ (make play builds build/release); name one with --game")
    if not (os.path.isfile(game) and os.access(game, os.X_OK)):
        fail(f"--game: '{game}' is not a program that can be run")
    return game


def play_attempt(game, level_path, skill, seed, data_dir, extra=()):
    """One attempt with its own data folder; the match of its attempt line, or RuntimeError saying what failed."""
    cmd = [game, "--headless", "--autoplay", "--attempts", "1", "--levels", level_path, "--skill", str(skill),
           "--seed", str(seed), "--data-dir", data_dir, "--log-level", "off", *extra]
    run = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
    match = ATTEMPT_LINE.search(run.stdout)
    if run.returncode != 0 or not match:
        raise RuntimeError(f"{' '.join(cmd)}: status {run.returncode}, {run.stderr.strip() or 'no attempt line'}")
    return match
