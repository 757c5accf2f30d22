// The browser tests' stand-in for the desktop host: serves the built
// interface on 127.0.0.1 and relays the page's host commands to the real
// command table (tallyfern-host-bridge) on a temporary database. Links the
// page asks to open are recorded instead of opened.

import { randomBytes } from "node:crypto";
import { readFile } from "node:fs/promises";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import {
  RELAY_MARKER,
  RELAY_MARKER_PATH,
  RELAY_PATH,
  RELAY_TOKEN_HEADER,
} from "../../ui/core/hostInvoker";
import { transportOf } from "../../ui/core/hostInvoker";
import { startBridge, type BridgeHost } from "./bridgeHost";
import { withMemoryTokens } from "./memoryTokens";

// A directory of its own lets several browser runs build side by side.
export const BROWSER_UI_DIR = resolve(process.env.TALLYFERN_BROWSER_UI ?? "build/browser-ui");

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".wasm": "application/wasm",
  ".json": "application/json",
};

/** The schemes the host's URL opener lets through. */
const OPENABLE = ["http:", "https:", "mailto:"];
const MAX_BODY = 64 * 1024 * 1024;

export interface TestHost {
  url: string;
  bridge: BridgeHost;
  /** Every URL the page asked the host to open, in order. */
  openedUrls: string[];
  close(): Promise<void>;
}

function readBody(request: IncomingMessage): Promise<string> {
  return new Promise((done, fail) => {
    const chunks: Buffer[] = [];
    let size = 0;
    request.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        fail(new Error("request too large"));
        request.destroy();
      } else chunks.push(chunk);
    });
    request.on("end", () => done(Buffer.concat(chunks).toString("utf8")));
    request.on("error", fail);
  });
}

function send(response: ServerResponse, status: number, type: string, body: string | Buffer) {
  response.writeHead(status, { "Content-Type": type, "Cache-Control": "no-store" });
  response.end(body);
}

function sendJson(response: ServerResponse, body: unknown) {
  send(response, 200, "application/json", JSON.stringify(body));
}

/** With `memoryTokens`, the sync token lives in this host's memory instead of the one
 * keyring item that tests running beside it share. */
export async function startTestHost(
  root = BROWSER_UI_DIR,
  options: { memoryTokens?: boolean } = {},
): Promise<TestHost> {
  const real = startBridge();
  const tokens = options.memoryTokens ? withMemoryTokens(real.invoke) : null;
  const bridge: BridgeHost = tokens ? { ...real, invoke: tokens, send: transportOf(tokens) } : real;
  const token = randomBytes(24).toString("hex");
  const openedUrls: string[] = [];
  let origin = "";

  const openUrl = (args: Record<string, unknown>) => {
    const url = typeof args.url === "string" ? args.url : "";
    let protocol = "";
    try {
      protocol = new URL(url).protocol;
    } catch {
      // Not a URL at all: refused below.
    }
    if (!OPENABLE.includes(protocol)) throw `URL not allowed: ${url}`;
    openedUrls.push(url);
    return null;
  };

  const relay = async (request: IncomingMessage, response: ServerResponse) => {
    // Only the page this host served may call: same origin, with the token it fetched.
    const from = request.headers.origin;
    if (
      request.method !== "POST" ||
      request.headers[RELAY_TOKEN_HEADER.toLowerCase()] !== token ||
      (from !== undefined && from !== origin) ||
      !request.headers["content-type"]?.startsWith("application/json")
    ) {
      send(response, 403, "text/plain", "forbidden");
      return;
    }
    let call: { cmd?: unknown; args?: unknown };
    try {
      call = JSON.parse(await readBody(request)) as typeof call;
    } catch {
      send(response, 400, "text/plain", "bad request");
      return;
    }
    const cmd = typeof call.cmd === "string" ? call.cmd : "";
    const args =
      typeof call.args === "object" && call.args !== null
        ? (call.args as Record<string, unknown>)
        : {};
    try {
      const ok = cmd === "open_url" ? openUrl(args) : await bridge.send(cmd, args);
      sendJson(response, { ok: ok ?? null });
    } catch (error) {
      sendJson(response, { err: typeof error === "string" ? error : String(error) });
    }
  };

  const serveFile = async (pathname: string, response: ServerResponse) => {
    let relative: string;
    try {
      relative = normalize(decodeURIComponent(pathname === "/" ? "/index.html" : pathname));
    } catch {
      send(response, 400, "text/plain", "bad path");
      return;
    }
    const file = join(root, relative);
    if (!file.startsWith(root + sep)) {
      send(response, 404, "text/plain", "not found");
      return;
    }
    try {
      const body = await readFile(file);
      send(response, 200, TYPES[extname(file)] ?? "application/octet-stream", body);
    } catch {
      send(response, 404, "text/plain", "not found");
    }
  };

  const server = createServer((request, response) => {
    // A page from another site that resolves a name to 127.0.0.1 must not reach the relay.
    if (request.headers.host !== new URL(origin).host) {
      send(response, 421, "text/plain", "wrong host");
      return;
    }
    const { pathname } = new URL(request.url ?? "/", origin);
    if (pathname === RELAY_MARKER_PATH) sendJson(response, { relay: RELAY_MARKER, token });
    else if (pathname === RELAY_PATH) void relay(request, response);
    else if (request.method === "GET") void serveFile(pathname, response);
    else send(response, 405, "text/plain", "method not allowed");
  });

  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  origin = `http://127.0.0.1:${port}`;

  return {
    url: `${origin}/`,
    bridge,
    openedUrls,
    async close() {
      server.closeAllConnections();
      await new Promise<void>((done) => server.close(() => done()));
      await bridge.close();
    },
  };
}
