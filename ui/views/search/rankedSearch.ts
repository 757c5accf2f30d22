// MiniSearch keeps the words and follows each record; this adds a search for a
// palette that shows a dozen hits. MiniSearch's own search builds and sorts a
// result for every match, which for the first letters of a common word is half
// the list and most of a frame. Here the scores add up in an array indexed by
// document, with the same BM25 ranking and prefix weights, and the matches come
// out best first from a heap, so only the few that are shown are ever ordered.
import MiniSearch, { type Options } from "minisearch";

const BM25 = { k: 1.2, b: 0.7, d: 0.5 };
/** A prefix match counts this much of a whole-word match, less the longer the word. */
const PREFIX_WEIGHT = 0.375;

export interface RankedOptions<T> extends Options<T> {
  fields: string[];
  /** Whether the query word at `position` also matches longer words. */
  prefix: (term: string, position: number, terms: string[]) => boolean;
  boost: Record<string, number>;
}

export interface Ranked {
  id: unknown;
  score: number;
}

interface Lengths {
  source: Map<number, number[]>;
  /** Short ids below this one are filled in. */
  filled: number;
  /** Short ids below this one fit. */
  room: number;
  /** By field id, then short document id; -1 for a document gone before it was copied. */
  byField: Int32Array[];
}

export class RankedSearch<T> extends MiniSearch<T> {
  readonly #prefix: RankedOptions<T>["prefix"];
  readonly #boosts: readonly (readonly [fieldId: number, boost: number])[];
  #lengths: Lengths | null = null;

  constructor({ prefix, boost, ...options }: RankedOptions<T>) {
    super({
      ...options,
      // The same ranking for MiniSearch's own search, which the tests compare with.
      searchOptions: {
        prefix,
        boost,
        combineWith: "AND",
        bm25: BM25,
        weights: { prefix: PREFIX_WEIGHT, fuzzy: 0.45 },
      },
    });
    this.#prefix = prefix;
    this.#boosts = options.fields.map((field) => [this._fieldIds[field], boost[field] ?? 1]);
  }

  /**
   * The documents holding every word of the query (the typed one perhaps as a
   * prefix), best first, with the scores `search` gives them before it
   * multiplies them by the number of words.
   */
  *ranked(query: string): Generator<Ranked, void, undefined> {
    const { tokenize, processTerm } = this._options;
    const terms = tokenize(query, "")
      .flatMap((token) => processTerm(token, "") || [])
      .filter((term) => term !== "");
    if (terms.length === 0) return;
    const scores = new Float64Array(this._nextId);
    // How many of the query words each document has matched so far; one that
    // missed a word is passed over from then on.
    const matched = new Uint16Array(this._nextId);
    const last = terms.length - 1;
    const found: number[] = [];
    const lengths = this.#fieldLengths();
    const total = this._documentCount;
    terms.forEach((term, position) => {
      const score = (docs: Map<number, Map<number, number>> | undefined, weight: number) => {
        if (docs === undefined) return;
        for (const [fieldId, boost] of this.#boosts) {
          const counts = docs.get(fieldId);
          if (counts === undefined) continue;
          const idf = Math.log(1 + (total - counts.size + 0.5) / (counts.size + 0.5));
          const factor = weight * boost * idf;
          const average = this._avgFieldLength[fieldId];
          counts.forEach((count, doc) => {
            const seen = matched[doc];
            if (seen < position) return;
            const length = lengths[fieldId][doc];
            if (length < 0) return;
            if (seen === position) {
              matched[doc] = position + 1;
              if (position === last) found.push(doc);
            }
            const norm = 1 - BM25.b + (BM25.b * length) / average;
            scores[doc] += factor * (BM25.d + (count * (BM25.k + 1)) / (count + BM25.k * norm));
          });
        }
      };
      score(this._index.get(term), 1);
      if (!this.#prefix(term, position, terms)) return;
      for (const [longer, docs] of this._index.atPrefix(term)) {
        const extra = longer.length - term.length;
        if (extra > 0) score(docs, (PREFIX_WEIGHT * longer.length) / (longer.length + 0.3 * extra));
      }
    });
    const heap = new BestFirst(found, scores);
    for (let doc = heap.take(); doc !== undefined; doc = heap.take()) {
      // Discarded documents keep their words until MiniSearch vacuums them.
      const id: unknown = this._documentIds.get(doc);
      if (id !== undefined) yield { id, score: scores[doc] };
    }
  }

  /**
   * MiniSearch keeps the lengths in a map; read in the loop above, its lookups
   * cost more than the scoring, so they are copied into arrays. A document's
   * lengths never change: an added one takes the next short id, a replaced one
   * a new id, so only the ids added since the last search are copied.
   */
  #fieldLengths(): Int32Array[] {
    const source = this._fieldLength;
    const next = this._nextId;
    let lengths = this.#lengths;
    if (lengths?.source !== source) {
      const byField = Object.keys(this._fieldIds).map(() => new Int32Array(0));
      lengths = this.#lengths = { source, filled: 0, room: 0, byField };
    }
    if (lengths.room < next) {
      // With room for the next edits, each of which takes a new id.
      const room = next + (next >> 2) + 64;
      lengths.byField = lengths.byField.map((old) => {
        const grown = new Int32Array(room);
        grown.set(old);
        return grown;
      });
      lengths.room = room;
    }
    for (let doc = lengths.filled; doc < next; doc++) {
      const of = source.get(doc);
      lengths.byField.forEach((byDoc, fieldId) => (byDoc[doc] = of?.[fieldId] ?? -1));
    }
    lengths.filled = next;
    return lengths.byField;
  }
}

/** A binary max-heap of documents by score, built in linear time. */
class BestFirst {
  readonly #docs: number[];
  readonly #scores: Float64Array;

  constructor(docs: number[], scores: Float64Array) {
    this.#docs = docs;
    this.#scores = scores;
    for (let at = (docs.length >> 1) - 1; at >= 0; at--) this.#sink(at);
  }

  take(): number | undefined {
    const docs = this.#docs;
    const best = docs[0];
    const end = docs.pop();
    if (docs.length > 0 && end !== undefined) {
      docs[0] = end;
      this.#sink(0);
    }
    return best;
  }

  #sink(from: number): void {
    const docs = this.#docs;
    const scores = this.#scores;
    const doc = docs[from];
    let at = from;
    for (;;) {
      let child = 2 * at + 1;
      if (child >= docs.length) break;
      if (child + 1 < docs.length && scores[docs[child + 1]] > scores[docs[child]]) child++;
      if (scores[docs[child]] <= scores[doc]) break;
      docs[at] = docs[child];
      at = child;
    }
    docs[at] = doc;
  }
}
