#!/usr/bin/python3
"""Serves the built site (scripts/web) to a browser: the right type for
.wasm, no caching (a rebuilt page is seen at the next reload), quiet logs.

usage: serve.py [--bind ADDRESS] [--port N] SITE_DIR
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream',
                      '.json': 'application/json'}

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):
        if args and len(args) > 1 and str(args[1]).startswith(('4', '5')):
            sys.stderr.write('serve: %s %s\n' % (self.path, args[1]))


def main():
    parser = argparse.ArgumentParser(description='Serves the built site.')
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=8080)
    parser.add_argument('site')
    options = parser.parse_args()
    handler = functools.partial(Handler, directory=options.site)
    try:
        server = http.server.ThreadingHTTPServer((options.bind, options.port), handler)
    except OSError as error:
        sys.exit(f'serve: cannot listen on {options.bind}:{options.port}: {error.strerror}')
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
