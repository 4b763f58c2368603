#!/usr/bin/env python3
"""__httpget and its certificate handling through torvex -b against HTTP and HTTPS servers on
127.0.0.1 that this test starts. Nothing leaves the machine. Usage: http_test.py <torvex>"""
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading

TORVEX = sys.argv[1]
BINARY = b"head\x00\x01\xff\xfe tail\r\n"
# A label longer than 63 characters: the resolver refuses it without asking any server.
UNRESOLVABLE = "a" * 70 + ".example"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/hello":
            self.answer(200, b"hello body")
        elif self.path == "/binary":
            self.answer(200, BINARY)
        elif self.path == "/missing":
            self.answer(404, b"no such page\n")
        elif self.path == "/redirect":
            self.answer(302, b"", [("Location", "/hello")])
        elif self.path.startswith("/loop/"):
            n = int(self.path[6:])
            self.answer(302, b"", [("Location", "/loop/%d" % (n + 1))])
        else:
            self.answer(500, b"unexpected")


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "%s://127.0.0.1:%d" % ("https" if isinstance(server.socket, ssl.SSLSocket) else "http",
                                  server.server_address[1])


failures = []


def run(name, program, expected, env_extra=None, workdir=None, error=None):
    """Runs program through torvex -b; its standard output must equal expected (None: not compared)
    and its standard error hold the error line, when one is given."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "prog.ovs")
        with open(path, "w") as f:
            f.write(program)
        env = dict(os.environ, TEMP=tmp, TMPDIR=tmp)
        env.pop("ORVEX_CA_BUNDLE", None)
        env.pop("ORVEX_HTTP_DEBUG", None)
        env.update(env_extra or {})
        p = subprocess.run([TORVEX, "-nb", "-nj", "-b", path], cwd=workdir or tmp, env=env,
                           capture_output=True, timeout=120)
        out = p.stdout.decode("utf-8", "replace")
        err = p.stderr.decode("utf-8", "replace")
        if p.returncode != 0 or (expected is not None and out != expected) or (error and error not in err):
            failures.append(name)
            print("FAIL %s (exit %d)\n--- expected\n%s--- got\n%s--- stderr\n%s" %
                  (name, p.returncode, expected, out, err))
        else:
            print("ok   %s" % name)
        return p


def main():
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    url = serve(plain)  # the socket listens once the server is built: no waiting

    run("body to a string with its status",
        '{ b, c } = __httpget("%s/hello"); print b; print ntos(c);\n' % url,
        "hello body\n200\n")
    run("an empty file name means memory",
        '{ b, c } = __httpget("%s/hello", ""); print b; print ntos(c);\n' % url,
        "hello body\n200\n")
    run("bytes of value 0 stay in the string",
        '{ b, c } = __httpget("%s/binary"); print ntos(strlen(b)); print ntos(c);\n' % url,
        "%d\n200\n" % len(BINARY))
    run("an error status is a transfer: its body and its code",
        '{ b, c } = __httpget("%s/missing"); print b; print ntos(c);\n' % url,
        "no such page\n\n404\n")
    run("redirects are followed",
        '{ b, c } = __httpget("%s/redirect"); print b; print ntos(c);\n' % url,
        "hello body\n200\n")
    run("more than 100 redirects fail with the last answer's code",
        '{ b, c } = __httpget("%s/loop/0"); print b; print ntos(c);\n' % url,
        "Number of redirects hit maximum amount\n302\n")
    run("a host that cannot be resolved gives code 0",
        '{ b, c } = __httpget("http://%s/"); print b; print ntos(c);\n' % UNRESOLVABLE,
        "Couldn't resolve host name\n0\n")
    run("a URL must be a text", 'print __httpget(5);\n', "Program execute failed\n",
        error="error V0071 : Type mismatch")

    with tempfile.TemporaryDirectory() as work:
        for name, route, body, code in (("file", "binary", BINARY, 200), ("error-status file", "missing",
                                                                          b"no such page\n", 404)):
            target = os.path.join(work, route + ".bin")
            run("%s holds the body byte for byte" % name,
                '{ b, c } = __httpget("%s/%s", "%s"); print b; print ntos(c);\n' % (url, route, target),
                "%s\n%d\n" % (target, code))
            with open(target, "rb") as f:
                if f.read() != body:
                    failures.append(name + " content")
                    print("FAIL %s content" % name)
            mask = os.umask(0)
            os.umask(mask)
            if os.stat(target).st_mode & 0o777 != 0o666 & ~mask:  # an ordinary new file, not a private one
                failures.append(name + " mode")
                print("FAIL %s mode %o" % (name, os.stat(target).st_mode & 0o777))
        # A failed transfer leaves an existing file as it was and no temporary file beside it.
        kept = os.path.join(work, "kept.bin")
        with open(kept, "wb") as f:
            f.write(b"old")
        run("a failed transfer keeps the file",
            '{ b, c } = __httpget("http://%s/", "%s"); print ntos(c);\n' % (UNRESOLVABLE, kept), "0\n")
        with open(kept, "rb") as f:
            if f.read() != b"old" or sorted(os.listdir(work)) != ["binary.bin", "kept.bin", "missing.bin"]:
                failures.append("failed transfer file")
                print("FAIL failed transfer file: %s" % sorted(os.listdir(work)))
        run("a file that cannot be created",
            'print __httpget("%s/hello", "%s/no/such/dir/x.bin");\n' % (url, work), "Program execute failed\n",
            error="error V0534 : Cannot create file")

    # libcurl's trace stays off unless the debug setting asks for it.
    p = run("no trace by default", '{ b, c } = __httpget("%s/hello"); print ntos(c);\n' % url, "200\n")
    if b"GET /hello" in p.stderr:
        failures.append("trace by default")
        print("FAIL the trace reached standard error by default")
    p = run("trace under the debug setting", '{ b, c } = __httpget("%s/hello"); print ntos(c);\n' % url,
            "200\n", {"ORVEX_HTTP_DEBUG": "1"})
    if b"GET /hello" not in p.stderr:
        failures.append("trace under debug")
        print("FAIL no trace under ORVEX_HTTP_DEBUG")

    https_cases(Handler)
    plain.shutdown()
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)


def https_cases(handler):
    if not shutil.which("openssl"):
        print("skip the certificate cases: openssl is not installed")
        return
    with tempfile.TemporaryDirectory() as tmp:
        cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
        url = serve(server)
        prog = '{ b, c } = __httpget("%s/hello"%s); print b; print ntos(c);\n'
        run("the bundle of ORVEX_CA_BUNDLE verifies the server", prog % (url, ""), "hello body\n200\n",
            {"ORVEX_CA_BUNDLE": cert})
        p = run("without the bundle the certificate is refused", prog % (url, ', ""'), None)
        if not p.stdout.endswith(b"\n0\n") or b"hello body" in p.stdout:
            failures.append("unverified certificate accepted")
            print("FAIL the certificate was not refused")
        run("verification off with flag 0", prog % (url, ', "", 0'), "hello body\n200\n")
        run("flag 0 ignores the bundle", prog % (url, ', "", 0'), "hello body\n200\n",
            {"ORVEX_CA_BUNDLE": os.path.join(tmp, "absent.pem")})
        server.shutdown()


main()
