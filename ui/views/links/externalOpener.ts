// Hands an address to the system's default handler through the host.
import { hostInvoker } from "../../core/hostInvoker";

export async function openExternally(url: string): Promise<void> {
  await hostInvoker("open_url", { url });
}
