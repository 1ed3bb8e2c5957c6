// The bound on what the page reads of a service reply.
/**
 * The most of a reply the page reads: counted in bytes while it streams in
 * (reading stops there) and in characters once read (never more than its
 * bytes). The service's lists are far smaller; a larger reply would hold the
 * window for as long as it took to parse and keep.
 */
export const MAX_REPLY_CHARS = 16 * 1024 * 1024;

/** A reply refused unread for its size. */
export class ReplyTooLarge extends Error {}

const megabytes = (chars: number) => `${(chars / (1024 * 1024)).toFixed(1)} MB`;

/** The refusal of a reply of `size` characters, or of one cut off at the bound when its size is not known. */
function tooLarge(size?: number): ReplyTooLarge {
  const seen = size === undefined ? `over ${megabytes(MAX_REPLY_CHARS)}` : megabytes(size);
  return new ReplyTooLarge(`The service's reply is too large to read (${seen}; at most ${megabytes(MAX_REPLY_CHARS)} is read)`);
}

/** Refuses a reply text over the bound before it is parsed. */
export function refuseOversizedReply(data: unknown): unknown {
  if (typeof data === "string" && data.length > MAX_REPLY_CHARS) throw tooLarge(data.length);
  return data;
}

/** The size a reply announces in its Content-Length, when it names one. */
export function announcedSize(value: unknown): number | undefined {
  const size = Number(value ?? Number.NaN);
  return Number.isSafeInteger(size) && size >= 0 ? size : undefined;
}

/**
 * A reply body's text, read no further than the bound: a body that announces
 * more is refused unread, and one that passes the bound while it streams in is
 * cancelled there; either way the transfer ends and the size is refused.
 */
export async function readBoundedText(body: ReadableStream<Uint8Array> | null, announced?: number): Promise<string> {
  if (!body) return "";
  if (announced !== undefined && announced > MAX_REPLY_CHARS) {
    await body.cancel();
    throw tooLarge(announced);
  }
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let read = 0;
  let text = "";
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return text + decoder.decode();
    read += value.byteLength;
    if (read > MAX_REPLY_CHARS) {
      await reader.cancel();
      throw tooLarge();
    }
    text += decoder.decode(value, { stream: true });
  }
}

/** The size refusal behind a failed request, if that is why it failed. */
export function replyTooLarge(error: unknown): ReplyTooLarge | null {
  for (let cause = error; cause instanceof Error; cause = cause.cause) if (cause instanceof ReplyTooLarge) return cause;
  return null;
}
