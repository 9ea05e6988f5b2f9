#!/usr/bin/python3
"""zem-sim answers software we did not write: PyVISA with its pure-Python backend (pyvisa-py)
queries *IDN? over a raw TCP socket resource and over the pty as a serial resource.

usage: pyvisa_interop.py PATH_TO_ZEM_SIM
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ZEM_SIM = None
IDN = "VALMORA,ZEM-4410,A1234567,V1.06"


def wait_for(predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.01)
    return predicate()


class PyVisaInterop(unittest.TestCase):
    def setUp(self):
        import pyvisa  # noqa: F401  (fail here, clearly, when PyVISA is missing)

        self.dir = tempfile.mkdtemp(prefix="zem-pyvisa-")
        self.ready = os.path.join(self.dir, "ready")
        self.log = os.path.join(self.dir, "wire.log")
        self.output = open(os.path.join(self.dir, "zem-sim.out"), "w+")
        self.proc = subprocess.Popen(
            [ZEM_SIM, "--tcp", "127.0.0.1:0", "--serial", "COM9", "--data-root", self.dir,
             "--log", self.log, "--ready-file", self.ready],
            stdout=self.output, stderr=subprocess.STDOUT)
        self.addCleanup(self.cleanup)
        self.assertTrue(wait_for(lambda: os.path.exists(self.ready) or self.proc.poll() is not None, 5),
                        "zem-sim did not get ready")
        if self.proc.poll() is not None:
            self.output.seek(0)
            self.fail("zem-sim exited: " + self.output.read())
        with open(self.ready) as f:
            info = dict(line.split("=", 1) for line in f.read().splitlines())
        self.port = int(info["tcp"].rsplit(":", 1)[1])
        self.pty = info["serial"].split(" ", 1)[1]

        import pyvisa
        self.rm = pyvisa.ResourceManager("@py")
        self.addCleanup(self.rm.close)

    def cleanup(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.output.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def received(self, link):
        with open(self.log) as f:
            fields = [line.rstrip("\n").split(" ", 3) for line in f]
        return [f[3] for f in fields if len(f) == 4 and f[1] == link and f[2] == "<" and f[3]]

    def query_idn(self, resource_name, **settings):
        inst = self.rm.open_resource(resource_name, read_termination="\r\n", write_termination="\n",
                                     timeout=3000, **settings)
        try:
            return inst.query("*IDN?")
        finally:
            inst.close()

    def test_idn_over_tcp_socket_resource(self):
        reply = self.query_idn("TCPIP::127.0.0.1::%d::SOCKET" % self.port)
        self.assertEqual(reply, IDN)
        self.assertTrue(wait_for(lambda: self.received("tcp") == ["*IDN?"], 2), self.received("tcp"))

    def test_idn_over_pty_serial_resource(self):
        reply = self.query_idn("ASRL%s::INSTR" % self.pty, baud_rate=115200)
        self.assertEqual(reply, IDN)
        self.assertTrue(wait_for(lambda: self.received("serial") == ["*IDN?"], 2), self.received("serial"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ZEM_SIM = sys.argv.pop(1)
    unittest.main(verbosity=2)
