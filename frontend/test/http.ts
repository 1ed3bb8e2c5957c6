// A scripted transport for the REST client: records every request and
// answers from a list of handlers, so tests never touch the network.
import type { AxiosAdapter, AxiosResponse, InternalAxiosRequestConfig } from "axios";
import { AxiosError } from "axios";
import { apiClient } from "../src/api/apiClient";
import { serviceTransport } from "../src/api/serviceTransport";

/** The client's own transport, which tests replace with a scripted one. */
export const realTransport: AxiosAdapter = serviceTransport;

/** Gives the client its own transport back, whichever fake a test put in. */
export function restoreRealTransport(): void {
  apiClient.defaults.adapter = realTransport;
}

export interface SentRequest {
  method: string;
  /** The REST base the request went to. */
  base: string | undefined;
  url: string;
  authorization: string | undefined;
  body: unknown;
}

type Reply = { status: number; data?: unknown } | undefined;
/** Answers a request; a promise holds the reply until it settles (a slow service). */
type Handler = (request: SentRequest) => Reply | Promise<Reply>;

export function fakeHttp(handler: Handler = () => ({ status: 200, data: {} })) {
  const sent: SentRequest[] = [];
  // Async so that a handler's throw reaches the client as a rejection, as a real transport's failure does.
  const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
    const request: SentRequest = {
      method: (config.method ?? "get").toUpperCase(),
      base: config.baseURL,
      url: config.url ?? "",
      authorization: config.headers.get("Authorization") as string | undefined,
      body: typeof config.data === "string" ? JSON.parse(config.data) : config.data,
    };
    sent.push(request);
    const reply = (await handler(request)) ?? { status: 200, data: {} };
    const response: AxiosResponse = { data: reply.data, status: reply.status, statusText: "", headers: {}, config };
    if (reply.status >= 400)
      throw new AxiosError(`Request failed with status code ${reply.status}`, "ERR_BAD_RESPONSE", config, null, response);
    return response;
  };
  apiClient.defaults.adapter = adapter;
  return sent;
}
