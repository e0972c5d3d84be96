#!/usr/bin/env python3
"""Serves the web build's site folder on 127.0.0.1 and prints its address.

    serve.py SITE [--port N] [--isolate]

Port 0 takes any free port. --isolate sends the cross-origin isolation headers (COOP/COEP)
that a build with threads would need; the shows use none, so scripts/web does not pass it.
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.data': 'application/octet-stream'}
    isolate = False

    def end_headers(self):
        # A rebuilt show is always fetched anew.
        self.send_header('Cache-Control', 'no-store')
        if self.isolate:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('site')
    parser.add_argument('--port', type=int, default=8000)
    parser.add_argument('--isolate', action='store_true')
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.site)
    Handler.isolate = args.isolate
    server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), handler)
    print(f'Serving the shows at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)',
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
