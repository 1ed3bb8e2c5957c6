// The page's requests to the service go through the program: the web engine
// goes on reading a reply the page has cancelled for as long as a fast peer
// sends, while the program ends the transfer at the bound. The program reaches
// only its own service, at the REST base it handed the page.
import { errorText, invokeChecked } from "../bridge/bridge";
import { serviceReplySchema } from "../bridge/replies";
import { tooLarge } from "./replySize";

export interface ServiceRequest {
  method: string;
  /** Below the REST base, from its "/", query included. */
  path: string;
  authorization?: string;
  contentType?: string;
  body?: string;
}

export interface ServiceReply {
  status: number;
  headers: Record<string, string>;
  body: string;
}

/** A request that got no reply: the service could not be reached, or the program could not ask it. */
export class NoReply extends Error {}

/**
 * The service's reply to `request`. Rejects with NoReply when none came, and
 * with ReplyTooLarge when a success reply went past the bound; an error reply
 * past it keeps its status without a body.
 */
export async function sendToService(request: ServiceRequest): Promise<ServiceReply> {
  let reply;
  try {
    reply = await invokeChecked("service_request", serviceReplySchema, { ...request });
  } catch (error) {
    throw new NoReply(errorText(error), { cause: error });
  }
  if (!reply) throw new NoReply("The program's reply to a service request could not be read");
  if ("tooLarge" in reply) throw tooLarge();
  return reply;
}
