// Token commands answered in memory, in front of another host: for tests that need a
// token but must not share the one keyring item with tests running beside them.

import { transportOf, typedInvoker, type HostInvoker } from "../../ui/core/hostInvoker";

export function withMemoryTokens(host: HostInvoker): HostInvoker & { failTokens: boolean } {
  const send = transportOf(host);
  let token: string | null = null;
  const invoke = Object.assign(
    typedInvoker(async (cmd, args) => {
      if (!cmd.endsWith("_token")) return send(cmd, args);
      if (invoke.failTokens) throw "Could not open the keyring";
      if (cmd === "get_token") return token;
      if (cmd === "clear_token") token = null;
      if (cmd === "set_token") {
        const given = (args as { token?: unknown }).token;
        if (given === "") throw "The token is empty";
        token = String(given);
      }
      return null;
    }),
    { failTokens: false },
  );
  return invoke;
}
