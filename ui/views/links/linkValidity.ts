// Which link targets the editors accept. Addresses with a scheme must name a
// known safe one; anything that reads as a plain or relative address passes.
import { readPageUrl } from "./pageUrl";

const SAFE_SCHEME = /^(?:https?|ftps?|mailto|tel|callto|sms|cid|xmpp):/i;
const NOT_A_LETTER = /^[^a-z]/i;
// The whole leading run (no backtracking into it) ends the text or stops at
// something other than ":", so it cannot be a scheme.
const NO_SCHEME = /^(?=([a-z0-9+.-]+))\1(?:$|[^a-z+.\-:])/i;

export function isValidLinkTarget(target: string): boolean {
  if (target === "") return true;
  const compact = target.replace(/\s/g, "");
  return (
    readPageUrl(compact) !== null ||
    SAFE_SCHEME.test(compact) ||
    NOT_A_LETTER.test(compact) ||
    NO_SCHEME.test(compact)
  );
}
