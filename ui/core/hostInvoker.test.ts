import { describe, expect, expectTypeOf, it } from "vitest";
import { typedInvoker, type HostTransport } from "./hostInvoker";

function recording() {
  const sent: { cmd: string; args: object }[] = [];
  const transport: HostTransport = async (cmd, args) => {
    sent.push({ cmd, args });
    return cmd === "db_all" ? [{ n: 1 }] : null;
  };
  return { sent, invoke: typedInvoker(transport) };
}

describe("typed host calls", () => {
  it("sends the name and the arguments, and an empty object for a command without any", async () => {
    const { sent, invoke } = recording();
    await expect(invoke("db_all", { sql: "SELECT 1 AS n", params: [] })).resolves.toEqual([
      { n: 1 },
    ]);
    await invoke("db_begin");
    expect(sent).toEqual([
      { cmd: "db_all", args: { sql: "SELECT 1 AS n", params: [] } },
      { cmd: "db_begin", args: {} },
    ]);
  });

  it("does not compile a wrong name, wrong arguments or a wrong reading of the answer", async () => {
    const { invoke } = recording();
    // @ts-expect-error no such command
    await invoke("db_drop", {});
    // @ts-expect-error db_run needs its parameters
    await invoke("db_run", { sql: "DELETE FROM t" });
    // @ts-expect-error a token is text
    await invoke("set_token", { token: 1 });
    expectTypeOf(invoke("db_run", { sql: "DELETE FROM t", params: [] })).resolves.toEqualTypeOf<{
      changes: number;
    }>();
    expectTypeOf(invoke("get_token")).resolves.toEqualTypeOf<string | null>();
  });
});
