// Token commands answered in memory, in front of another host: for tests that need a
// token but must not share the one keyring item with tests running beside them.

import type { HostInvoker } from "../../ui/core/hostInvoker";

export function withMemoryTokens(host: HostInvoker): HostInvoker & { failTokens: boolean } {
  let token: string | null = null;
  const invoke = (async (cmd, args = {}) => {
    if (!cmd.endsWith("_token")) return host(cmd, args);
    if (invoke.failTokens) throw "Could not open the keyring";
    if (cmd === "get_token") return token;
    if (cmd === "clear_token") token = null;
    if (cmd === "set_token") {
      if (args.token === "") throw "The token is empty";
      token = String(args.token);
    }
    return null;
  }) as HostInvoker & { failTokens: boolean };
  invoke.failTokens = false;
  return invoke;
}
