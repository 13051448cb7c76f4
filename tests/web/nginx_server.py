"""tests/web/nginx_server.py -- the site served by Debian's nginx with the server block of web/nginx.conf.

`nginx_serving(site)` yields the base URL of the site served by an nginx of its own: its prefix,
logs and temporary folders in a fresh folder, 127.0.0.1 and a free port in place of the block's
`listen` line, the site folder in place of its `root` line; nothing else of the block changed. Run
as root, nginx is started as nobody (setpriv), so it is an unprivileged process either way.
Used by the nginx round trip (nginx_site.py) and the page's Lighthouse benchmark.
"""
import contextlib
import os
import pathlib
import re
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request

NGINX = "/usr/sbin/nginx"
SERVER_BLOCK = pathlib.Path(__file__).resolve().parents[2] / "web" / "nginx.conf"

MAIN_CONF = """\
daemon off;
master_process on;
worker_processes 1;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log warn;
events {{ worker_connections 256; }}
http {{
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    sendfile on;
    access_log {prefix}/access.log;
    client_body_temp_path {prefix}/tmp/body;
    proxy_temp_path {prefix}/tmp/proxy;
    fastcgi_temp_path {prefix}/tmp/fastcgi;
    uwsgi_temp_path {prefix}/tmp/uwsgi;
    scgi_temp_path {prefix}/tmp/scgi;
    include {prefix}/site.conf;
}}
"""


def deployed_block(port, site):
    """The server block as a deployer makes it: the `listen` and `root` lines replaced, and only those."""
    text = SERVER_BLOCK.read_text(encoding="utf-8")
    text, listens = re.subn(r"(?m)^(\s*)listen [^;]*;.*$", rf"\g<1>listen 127.0.0.1:{port};", text)
    text, roots = re.subn(r"(?m)^(\s*)root [^;]*;.*$", lambda m: f"{m.group(1)}root {site};", text)
    if listens != 1 or roots != 1:
        raise RuntimeError(f"{SERVER_BLOCK}: {listens} listen and {roots} root lines, expected one each")
    return text


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _answering(url, process, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and process.poll() is None:
        with contextlib.suppress(OSError):
            urllib.request.urlopen(url, timeout=2).close()
            return True
        time.sleep(0.05)
    return False


@contextlib.contextmanager
def nginx_serving(site):
    site = pathlib.Path(site).resolve()
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="nubirateo-nginx-"))
    (prefix / "tmp").mkdir()
    as_root = os.geteuid() == 0
    command = [NGINX, "-p", str(prefix), "-c", str(prefix / "nginx.conf"), "-e", str(prefix / "error.log")]
    if as_root:
        command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]
    (prefix / "nginx.conf").write_text(MAIN_CONF.format(prefix=prefix), encoding="utf-8")
    process = None
    try:
        for _ in range(5):   # a free port can be taken by someone else before nginx binds it
            port = free_port()
            (prefix / "site.conf").write_text(deployed_block(port, site), encoding="utf-8")
            if as_root:
                shutil.chown(prefix, "nobody", "nogroup")
                for p in prefix.rglob("*"):
                    shutil.chown(p, "nobody", "nogroup")
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            url = f"http://127.0.0.1:{port}/"
            if _answering(url, process):
                break
            _stop(process)
            process = None
        if process is None:
            log = (prefix / "error.log").read_text(errors="replace") if (prefix / "error.log").exists() else ""
            raise RuntimeError(f"nginx did not start:\n{log}")
        yield url
    finally:
        if process is not None:
            _stop(process)
        shutil.rmtree(prefix, ignore_errors=True)


def _stop(process):
    if process.poll() is None:
        process.terminate()   # SIGTERM: nginx's fast shutdown
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
