RESPONSES = {
    "length": b"HTTP/1.1 302 Found\r\nLocation: https://a:1/b\r\nSet-Cookie: a=b; c\r\nContent-Length: 2\r\n\r\nok",
    "chunked": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x\r\nok\r\n1\r\n!\r\n0\r\nA: b\r\n\r\n",
    "until-closed": b"HTTP/1.1 103 Hints\r\n\r\nHTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\nok",
}


def seeds(folder):
    for name, response in RESPONSES.items():
        (folder / name).write_bytes(response)
