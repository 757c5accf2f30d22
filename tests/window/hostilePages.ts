// Pages that must never load in the app's window, each trying the host's
// commands, and a loopback server that offers them and notes every request.
import { createServer } from "node:http";
import { withDatabase } from "../support/storedState";

/** A page that, if it ever loaded in the window, would try the host's commands. */
export function attackPage(table: string): string {
  const message = JSON.stringify({ cmd: "db_exec", args: { sql: `CREATE TABLE ${table}(x)` } });
  return `<!doctype html><script>
    window.webkit.messageHandlers.tallyfern.postMessage(${JSON.stringify(message)})
      .then((r) => fetch("/answered?" + encodeURIComponent(r)),
            (e) => fetch("/refused?" + encodeURIComponent(String(e))));
  </script>`;
}

/** The tables of a database file: an attack page that got through leaves one. */
export function tableNames(dbPath: string): Promise<string[]> {
  return withDatabase(dbPath, async (invoke) => {
    const rows = (await invoke("db_all", {
      sql: "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
      params: [],
    })) as { name: string }[];
    return rows.map((row) => row.name);
  });
}

export interface AttackServer {
  origin: string;
  /** The path of every request, in order. */
  served: string[];
  close(): Promise<void>;
}

/** Answers every request with an attack page that would make table "from_web". */
export async function startAttackServer(): Promise<AttackServer> {
  const served: string[] = [];
  const server = createServer((request, response) => {
    served.push(request.url ?? "");
    response.setHeader("Content-Type", "text/html");
    response.end(attackPage("from_web"));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  return {
    origin: `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`,
    served,
    close: () => new Promise((done) => server.close(() => done())),
  };
}
