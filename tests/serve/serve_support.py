"""What the server's tests share: an archive of the samples, written by
QZMAIN as binary files beside their descriptions, a device table with one
printer that is a file, and QZSERVE started on them (and stopped)."""

import base64
import hashlib
import hmac
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import urllib.request

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLES = os.path.join(SOURCE, "samples")


def sample_clients():
    """(base, description file) of every sample client."""
    clients = []
    for name in sorted(os.listdir(SAMPLES)):
        if not name.endswith(".json") or name == "devices.json":
            continue
        with open(os.path.join(SAMPLES, name)) as f:
            clients.append((json.load(f).get("client") or name[:-5], name))
    return clients


def module_count(bin_dir):
    """The number of modules, from the registry the build writes beside the programs."""
    with open(os.path.join(bin_dir, "modules.json")) as f:
        return len(json.load(f))


def run(bin_dir, *arguments, **options):
    return subprocess.run([os.path.join(bin_dir, arguments[0]), *arguments[1:]], capture_output=True,
                          stdin=subprocess.DEVNULL, **options)


def write_samples(bin_dir, folder):
    os.makedirs(folder, exist_ok=True)
    for base, name in sample_clients():
        shutil.copy(os.path.join(SAMPLES, name), folder)
        written = run(bin_dir, "QZMAIN", "write", os.path.join(SAMPLES, name), "--base", os.path.join(folder, base))
        assert written.returncode == 0, written.stderr


def tree_hashes(folder):
    """Every entry under `folder` by its path: a file's content hash, a
    link's target, a folder's mark."""
    hashes = {}
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                hashes[path] = "link " + os.readlink(path)
            elif os.path.isdir(path):
                hashes[path] = "folder"
            else:
                with open(path, "rb") as f:
                    hashes[path] = hashlib.sha256(f.read()).hexdigest()
    return hashes


def printed_pages(summary):
    """The pages a print run's summary counts."""
    return sum(int(n) for n in re.findall(r": printed, (\d+) pages?", summary))


def plain_print(bin_dir, archive, base, work):
    """A plain print run to a file of a copy of the client's files: its
    bytes and what it said."""
    copy = os.path.join(work, "plain-" + base)
    os.makedirs(copy)
    for name in os.listdir(archive):
        if name.lower() in [base.lower() + ending for ending in (".for", ".cli", ".not", ".state.json")]:
            shutil.copy(os.path.join(archive, name), copy)
    out = os.path.join(copy, "out.prn")
    ran = run(bin_dir, "QZMAIN", "print", "--base", os.path.join(copy, base), "--device", out,
              env=dict(os.environ, QZSTATE=os.path.join(copy, "qzstate.json")))
    with open(out, "rb") as f:
        return f.read(), ran.stderr.decode()


class Server:
    """QZSERVE on `archive` at a free port, its work folder under `tmp`, its
    own folder `home` (by default one under `tmp` that holds no accounts)."""

    def __init__(self, bin_dir, archive, devices, tmp, listen="127.0.0.1:0", home=None, extra=(), more=()):
        self.tmp = tmp
        self.home = home or os.path.join(tmp, "server-home")
        self.process = subprocess.Popen(
            [os.path.join(bin_dir, "QZMAIN"), "serve", archive, "--listen", listen, "--devices", devices,
             "--home", self.home, *extra, *more],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
            env=dict(os.environ, TMPDIR=tmp), text=True)
        line = self.process.stdout.readline()
        match = re.search(r"(https?)://[^:/]+:(\d+)/", line)
        assert match, "no address from the server: " + line + self.process.stderr.read()
        self.scheme, self.port = match.group(1), int(match.group(2))
        self.url = "%s://127.0.0.1:%d/" % (self.scheme, self.port)

    def work_folders(self):
        return [name for name in os.listdir(self.tmp) if name.startswith("qzserve-")]

    def stop(self):
        """Ctrl-C: the exit status and what it said on standard error."""
        self.process.send_signal(signal.SIGINT)
        try:
            status = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        said = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return status, said


def fetch(url):
    with urllib.request.urlopen(url, timeout=120) as answer:
        return answer.read()


def headless_chromium(*arguments, prefs=None):
    """Headless Chromium through its driver, with `arguments` besides the
    ones every test needs (CI runs as root, with no terminal)."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", *arguments]:
        options.add_argument(argument)
    if prefs:
        options.add_experimental_option("prefs", prefs)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def new_tmp():
    return tempfile.mkdtemp(prefix="qzserve-test-")


def add_account(bin_dir, home, name, role, password):
    """`QZMAIN users add` with the password on a pipe: the second factor's
    key from the printed URI and the recovery codes."""
    made = subprocess.run([os.path.join(bin_dir, "QZMAIN"), "users", "add", name, "--role", role, "--home", home],
                          input=password + "\n", capture_output=True, text=True)
    assert made.returncode == 0, made.stderr
    uri = re.search(r"otpauth://totp/\S+", made.stdout).group(0)
    key = re.search(r"[?&]secret=([A-Z2-7]+)", uri).group(1)
    codes = re.findall(r"^  ([a-z2-9]{5}-[a-z2-9]{5})$", made.stdout, re.M)
    return key, codes


def totp(key, at=None, step=0):
    """The six-digit code of `key` (base 32) at `at`, `step` steps on: RFC
    6238 with SHA-1 and 30-second steps, written out here to check the
    server's against."""
    counter = int((time.time() if at is None else at) // 30) + step
    digest = hmac.new(base64.b32decode(key + "=" * (-len(key) % 8)), struct.pack(">Q", counter), "sha1").digest()
    offset = digest[-1] & 0x0F
    return "%06d" % ((struct.unpack(">I", digest[offset:offset + 4])[0] & 0x7FFFFFFF) % 1000000)
