#!/usr/bin/env python3
"""The benchmark's web server, outside Wine, as the keyword service is on a user's machine.

page_server.py FOLDER: answers GET and POST of /word/NAME with the file FOLDER/NAME, or FOLDER/_every
when there is no such file, head and body in one write (404 for anything else); writes its port to FOLDER/port once it listens, and ends when that
file is removed (the benchmark removes it when done; a Unix process started from Wine gets none of
the benchmark's pipes, so a file is the signal).
"""
import os
import socket
import sys
import threading
import time


def answer(connection, folder):
    with connection:
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        request = b""
        while b"\r\n\r\n" not in request:
            data = connection.recv(65536)
            if not data:
                return
            request += data
        parts = request.split(b"\r\n", 1)[0].split(b" ")
        name = parts[1][len(b"/word/"):] if len(parts) == 3 and parts[1].startswith(b"/word/") else b""
        body, status = b"", b"404 Not Found"
        if name and b"/" not in name and not name.startswith(b"."):
            for candidate in (name.decode("latin-1"), "_every"):
                try:
                    with open(os.path.join(folder, candidate), "rb") as page:
                        body, status = page.read(), b"200 OK"
                    break
                except OSError:
                    pass
        connection.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: text/html\r\nContent-Length: "
                           + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)


def main():
    folder = sys.argv[1]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    def serve():
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=answer, args=(connection, folder), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    port_file = os.path.join(folder, "port")
    with open(port_file + ".new", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".new", port_file)
    deadline = time.monotonic() + 3600
    while os.path.exists(port_file) and time.monotonic() < deadline:
        time.sleep(0.2)


if __name__ == "__main__":
    main()
