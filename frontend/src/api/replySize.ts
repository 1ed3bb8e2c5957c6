// The bound on what the page reads of a service reply.
import axios from "axios";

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

/**
 * The REST client's own refusal of a reply that passed the bound while it
 * streamed (or announced a larger size), as the size refusal; null for any
 * other failure.
 */
export function sizeRefusal(error: unknown): ReplyTooLarge | null {
  if (axios.isAxiosError(error) && !error.response && /^maxContentLength size of \d+ exceeded$/.test(error.message))
    return tooLarge();
  return null;
}

/** A fetch reply's text, read no further than the bound: past it the transfer is cancelled and the size refused. */
export async function readBoundedText(reply: Response): Promise<string> {
  if (!reply.body) return "";
  const reader = reply.body.getReader();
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
